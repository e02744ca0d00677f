/*
 * Stores lines back to back in one byte buffer and finds them again through a compact index.
 * Append and LineBuilder both put their bytes past the last finished line, then EndLine cuts them
 * if asked, adds CR LF and records the length. Line starts from the recorded offset of its group
 * and adds up the lengths before it. The buffers grow through Room, which may move them, so
 * pointers and views last only until the next growth.
 */
#include "platform/core/line_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/core/number_text.h"

namespace gpscard {

namespace {

// From this size on a buffer lives in pages of its own, grown by mremap:
// the pages move instead of the bytes, and a shrunk or freed buffer leaves no
// resident holes in the heap, as freed blocks between other allocations do.
constexpr size_t kMapFromBytes = size_t{1} << 20;
constexpr size_t kPageBytes = 4096;

}  // namespace

template <typename T>
LineStore::Buffer<T>::~Buffer() {
    // The element sizes divide the page size, so capacity_ * sizeof(T) is exactly the mapped
    // length; mremap in Grow relies on this too.
    if (mapped_)
        ::munmap(data_, capacity_ * sizeof(T));
    else
        std::free(data_);
}

template <typename T>
void LineStore::Buffer<T>::Grow(size_t count) {
    size_t bytes = std::max({size_ + count, 2 * capacity_, 4096 / sizeof(T)}) * sizeof(T);
    void* grown = nullptr;
    // A mapped buffer never comes back here: its capacity is at least kMapFromBytes and each
    // growth at least doubles it, so realloc sees only malloc's blocks.
    if (bytes < kMapFromBytes) {
        grown = std::realloc(data_, bytes);
        if (!grown) throw std::bad_alloc();
    } else {
        bytes = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
        if (mapped_) {
            grown = ::mremap(data_, capacity_ * sizeof(T), bytes, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) throw std::bad_alloc();
        } else {
            grown =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown == MAP_FAILED) throw std::bad_alloc();
            // Only the first size_ values move; anything written through Room but not yet counted
            // by Resize is lost.
            if (size_ > 0) std::memcpy(grown, data_, size_ * sizeof(T));
            std::free(data_);
            mapped_ = true;
        }
    }
    // Set only once the new memory is there, so a throw above leaves the buffer usable.
    data_ = static_cast<T*>(grown);
    capacity_ = bytes / sizeof(T);
}

// Inline code in the header needs Grow and the destructor, whose bodies are here; a new element
// type needs its own line.
template class LineStore::Buffer<char>;
template class LineStore::Buffer<uint8_t>;
template class LineStore::Buffer<int64_t>;
template class LineStore::Buffer<LineStore::LongLine>;

void LineStore::Append(QByteArrayView line) {
    const size_t start = bytes_.size();
    const size_t size = static_cast<size_t>(line.size());
    // Room may move the buffer before the copy, so line must not point into this store.
    char* room = bytes_.Room(size);
    if (size > 0) std::memcpy(room, line.data(), size);
    bytes_.Resize(start + size);
    EndLine(start);
}

void LineStore::EndLine(size_t start, bool mayHoldZero) {
    size_t size = bytes_.size() - start;
    if (zeros_ == Zeros::CutLine && mayHoldZero) {
        // With "ab", a zero byte and "cd", size drops from 5 to 2 and CR LF overwrites what
        // followed.
        const void* zero = std::memchr(bytes_.data() + start, 0, size);
        if (zero)
            size = static_cast<size_t>(static_cast<const char*>(zero) - bytes_.data()) - start;
    }
    // Room in every buffer first, so that a failed allocation leaves the
    // store as it was before the line.
    const size_t line = lengths_.size();
    const bool groupStart = line % kGroup == 0;
    // A line of exactly 255 bytes counts as long too, since 0xFF in lengths_ is the marker.
    const bool longLine = size >= kLongLine;
    char* end = nullptr;
    try {
        if (groupStart) groupStarts_.Room(1);
        if (longLine) longLines_.Room(1);
        lengths_.Room(1);
        bytes_.Resize(start + size);
        end = bytes_.Room(2);
    } catch (...) {
        bytes_.Resize(start);
        throw;
    }
    // Nothing from here on can throw: the Room(1) calls below find the space reserved above.
    end[0] = '\r';
    end[1] = '\n';
    bytes_.Resize(start + size + 2);
    if (groupStart) {
        *groupStarts_.Room(1) = static_cast<int64_t>(start);
        groupStarts_.Resize(groupStarts_.size() + 1);
    }
    if (longLine) {
        *longLines_.Room(1) = {static_cast<qsizetype>(line), static_cast<qsizetype>(size)};
        longLines_.Resize(longLines_.size() + 1);
    }
    *lengths_.Room(1) = longLine ? kLongLine : static_cast<uint8_t>(size);
    lengths_.Resize(line + 1);
}

void LineStore::Clear() {
    bytes_.Resize(0);
    lengths_.Resize(0);
    groupStarts_.Resize(0);
    longLines_.Resize(0);
}

qsizetype LineStore::LineSize(qsizetype i) const {
    const uint8_t size = lengths_.data()[i];
    if (size != kLongLine) return size;
    const LongLine* first = longLines_.data();
    const LongLine* last = first + longLines_.size();
    // The marker promises an entry for line i, and entries are added in line order, so the search
    // finds it without a check for the end.
    return std::lower_bound(first, last, i,
                            [](const LongLine& l, qsizetype line) { return l.line < line; })
        ->size;
}

QByteArrayView LineStore::Line(qsizetype i) const {
    const size_t group = static_cast<size_t>(i) / kGroup;
    int64_t start = groupStarts_.data()[group];
    for (qsizetype j = static_cast<qsizetype>(group * kGroup); j < i; ++j) start += LineSize(j) + 2;
    return QByteArrayView(bytes_.data() + start, LineSize(i));
}

QByteArrayList LineStore::ToList() const {
    QByteArrayList lines;
    lines.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i) lines.append(Line(i).toByteArray());
    return lines;
}

LineBuilder& LineBuilder::Int(int64_t value) {
    char* room = store_.bytes_.Room(kNumberTextCapacity);
    // Room is asked for the longest number, but only the characters written are counted.
    store_.bytes_.Resize(store_.bytes_.size() + static_cast<size_t>(WriteInt(room, value) - room));
    return *this;
}

LineBuilder& LineBuilder::PointText(QByteArrayView text) {
    CopyWithPoint(store_.bytes_.Room(static_cast<size_t>(text.size())), text);
    mayHoldZero_ |= text.contains('\0');
    store_.bytes_.Resize(store_.bytes_.size() + static_cast<size_t>(text.size()));
    return *this;
}

void LineBuilder::End() {
    if (ended_) return;
    // If this throws, ended_ stays false and the destructor cuts back to start_ again, which does
    // no harm.
    store_.EndLine(start_, mayHoldZero_);
    ended_ = true;
}

}  // namespace gpscard
