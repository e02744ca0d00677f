#include "platform/core/line_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/number_text.h"

namespace gpscard {

template <typename T>
LineStore::Buffer<T>::~Buffer() {
    std::free(data_);
}

template <typename T>
T* LineStore::Buffer<T>::Room(size_t count) {
    if (capacity_ - size_ < count) {
        const size_t wanted = std::max({size_ + count, 2 * capacity_, 4096 / sizeof(T)});
        void* grown = std::realloc(data_, wanted * sizeof(T));
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = wanted;
    }
    return data_ + size_;
}

template class LineStore::Buffer<char>;
template class LineStore::Buffer<int64_t>;

void LineStore::Append(QByteArrayView line) {
    if (zeros_ == Zeros::CutLine) {
        const qsizetype zero = line.indexOf('\0');
        if (zero >= 0) line = line.first(zero);
    }
    const size_t size = static_cast<size_t>(line.size());
    char* end = bytes_.Room(size + 2);
    if (size > 0) std::memcpy(end, line.data(), size);
    bytes_.Resize(bytes_.size() + size);
    EndLine();
}

void LineStore::EndLine() {
    // Room first for both, so that a failed allocation leaves no stray bytes.
    ends_.Room(1);
    char* end = bytes_.Room(2);
    end[0] = '\r';
    end[1] = '\n';
    bytes_.Resize(bytes_.size() + 2);
    *ends_.Room(1) = static_cast<int64_t>(bytes_.size());
    ends_.Resize(ends_.size() + 1);
}

void LineStore::Clear() {
    bytes_.Resize(0);
    ends_.Resize(0);
}

QByteArrayView LineStore::Line(qsizetype i) const {
    const int64_t* ends = ends_.data();
    const int64_t start = i == 0 ? 0 : ends[i - 1];
    return QByteArrayView(bytes_.data() + start, ends[i] - 2 - start);
}

QByteArrayList LineStore::ToList() const {
    QByteArrayList lines;
    lines.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i) lines.append(Line(i).toByteArray());
    return lines;
}

LineBuilder::LineBuilder(LineStore& store) : store_(store), start_(store.bytes_.size()) {}

LineBuilder::~LineBuilder() {
    if (!ended_) store_.bytes_.Resize(start_);
}

LineBuilder& LineBuilder::Text(QByteArrayView text) {
    if (cut_) return *this;
    if (store_.zeros_ == LineStore::Zeros::CutLine) {
        const qsizetype zero = text.indexOf('\0');
        if (zero >= 0) {
            text = text.first(zero);
            cut_ = true;
        }
    }
    const size_t size = static_cast<size_t>(text.size());
    if (size == 0) return *this;
    std::memcpy(store_.bytes_.Room(size), text.data(), size);
    store_.bytes_.Resize(store_.bytes_.size() + size);
    return *this;
}

LineBuilder& LineBuilder::Int(int64_t value) {
    if (cut_) return *this;
    char* room = store_.bytes_.Room(kNumberTextCapacity);
    store_.bytes_.Resize(store_.bytes_.size() + static_cast<size_t>(WriteInt(room, value) - room));
    return *this;
}

LineBuilder& LineBuilder::PointText(QByteArrayView text) {
    if (cut_) return *this;
    char* room = store_.bytes_.Room(static_cast<size_t>(text.size()));
    store_.bytes_.Resize(store_.bytes_.size() +
                         static_cast<size_t>(CopyWithPoint(room, text) - room));
    return *this;
}

void LineBuilder::End() {
    if (ended_) return;
    store_.EndLine();
    ended_ = true;
}

}  // namespace gpscard
