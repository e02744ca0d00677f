#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

    qsizetype Count() const { return static_cast<qsizetype>(ends_.size()); }
    bool IsEmpty() const { return ends_.size() == 0; }
    // Line i, without its CR LF; valid until the next change.
    QByteArrayView Line(qsizetype i) const;
    QByteArrayList ToList() const;
    // Every line followed by CR LF; no lines give no bytes.
    QByteArrayView TextCrLf() const { return QByteArrayView(bytes_.data(), Bytes()); }

private:
    friend class LineBuilder;

    // A growing array of plain values on malloc's heap. A large block grows
    // by realloc, which the C library does by remapping pages rather than
    // copying them, so the store never holds its text twice, as a vector's
    // copy to a new block would.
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
        T* Room(size_t count);
        void Resize(size_t size) { size_ = size; }

    private:
        T* data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    qsizetype Bytes() const { return static_cast<qsizetype>(bytes_.size()); }
    void EndLine();

    Zeros zeros_;
    Buffer<char> bytes_;
    Buffer<int64_t> ends_;  // just past each line's CR LF
};

// One line written straight into a store's buffer, piece by piece, with no
// text of its own. End() closes the line; a builder gone before End() (an
// error midway) takes its bytes back, so the store never holds half a line.
// One builder at a time per store, and no Append while it lives.
class LineBuilder {
public:
    explicit LineBuilder(LineStore& store);
    ~LineBuilder();
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    LineBuilder& Text(QByteArrayView text);
    LineBuilder& Int(int64_t value);
    // A number text with every "," turned into ".".
    LineBuilder& PointText(QByteArrayView text);
    void End();

private:
    LineStore& store_;
    size_t start_;
    bool cut_ = false;  // a zero byte ended the line's text
    bool ended_ = false;
};

}  // namespace gpscard
