#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/core/number_text.h"

namespace gpscard {

// Lines of text kept as a text file holds them, one buffer with every line
// followed by CR LF, and where each line ends. Appending a line costs a copy
// of its bytes rather than an allocation, and the file's bytes are there
// already: a report of 200,000 lines is a few megabytes in one piece instead
// of 200,000 small blocks.
class LineStore {
public:
    enum class Zeros {
        Keep,     // a line is taken as given
        CutLine,  // a line ends at its first zero byte, as a memo shows it
    };
    explicit LineStore(Zeros zeros = Zeros::Keep) : zeros_(zeros) {}

    // A CR LF inside the line stays part of it.
    void Append(QByteArrayView line);
    // Keeps the buffers for the next lines.
    void Clear();

    qsizetype Count() const { return static_cast<qsizetype>(lengths_.size()); }
    bool IsEmpty() const { return lengths_.size() == 0; }
    // Line i, without its CR LF; valid until the next change. Takes a sum
    // over up to kGroup - 1 lengths; LineSize alone takes none.
    QByteArrayView Line(qsizetype i) const;
    qsizetype LineSize(qsizetype i) const;
    QByteArrayList ToList() const;
    // Every line followed by CR LF; no lines give no bytes.
    QByteArrayView TextCrLf() const {
        return QByteArrayView(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
    }

private:
    friend class LineBuilder;

    // A growing array of plain values: small on malloc's heap, large in
    // pages of its own that grow by remapping, so the store never holds its
    // text twice, as a vector's copy to a new block would.
    template <typename T>
    class Buffer {
        static_assert(std::is_trivially_copyable_v<T>);

    public:
        Buffer() = default;
        ~Buffer();
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        T* data() const { return data_; }
        size_t size() const { return size_; }
        // Room for `count` more values past the end; returns the end.
        T* Room(size_t count) {
            if (capacity_ - size_ < count) Grow(count);
            return data_ + size_;
        }
        void Resize(size_t size) { size_ = size; }

    private:
        void Grow(size_t count);
        T* data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
        bool mapped_ = false;  // in pages of its own rather than malloc's
    };

    // Where the lines lie, in about one byte a line instead of eight: each
    // line's length, and for every kGroup lines where the group's first line
    // starts. A line of kLongLine bytes or more keeps its length in a list
    // of its own.
    static constexpr size_t kGroup = 64;
    static constexpr uint8_t kLongLine = 0xFF;
    struct LongLine {
        qsizetype line;
        qsizetype size;
    };

    // Ends the line whose bytes run from `start` to the end of the buffer;
    // a line known to hold no zero byte is not searched for one.
    void EndLine(size_t start, bool mayHoldZero = true);

    Zeros zeros_;
    Buffer<char> bytes_;
    Buffer<uint8_t> lengths_;
    Buffer<int64_t> groupStarts_;
    Buffer<LongLine> longLines_;  // in line order
};

// One line written straight into a store's buffer, piece by piece, with no
// text of its own. End() closes the line; a builder gone before End() (an
// error midway) takes its bytes back, so the store never holds half a line.
// One builder at a time per store, and no Append while it lives.
class LineBuilder {
public:
    explicit LineBuilder(LineStore& store) : store_(store), start_(store.bytes_.size()) {}
    ~LineBuilder() {
        if (!ended_) store_.bytes_.Resize(start_);
    }
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    LineBuilder& Text(QByteArrayView text) {
        mayHoldZero_ = true;
        return Bytes(text);
    }
    // A string literal, its length known here rather than searched for.
    template <size_t N>
    LineBuilder& Text(const char (&literal)[N]) {
        if (std::char_traits<char>::length(literal) != N - 1) mayHoldZero_ = true;
        return Bytes(QByteArrayView(literal, static_cast<qsizetype>(N - 1)));
    }
    LineBuilder& Text(const NumberText& number) { return Bytes(number.View()); }
    LineBuilder& Int(int64_t value);
    // A number text with every "," turned into ".".
    LineBuilder& PointText(QByteArrayView text);
    void End();

private:
    LineBuilder& Bytes(QByteArrayView text) {
        const size_t size = static_cast<size_t>(text.size());
        char* room = store_.bytes_.Room(size);
        if (size > 0) std::memcpy(room, text.data(), size);
        store_.bytes_.Resize(store_.bytes_.size() + size);
        return *this;
    }

    LineStore& store_;
    size_t start_;
    bool ended_ = false;
    // Whether a piece may hold a zero byte, where a cutting store ends the
    // line; numbers and plain literals never do, and are not searched.
    bool mayHoldZero_ = false;
};

}  // namespace gpscard
