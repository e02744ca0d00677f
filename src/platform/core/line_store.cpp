#include "platform/core/line_store.h"

namespace gpscard {

void LineStore::Append(QByteArrayView line) {
    bytes_.insert(bytes_.end(), line.begin(), line.end());
    bytes_.push_back('\r');
    bytes_.push_back('\n');
    ends_.push_back(static_cast<qsizetype>(bytes_.size()));
}

void LineStore::Clear() {
    bytes_.clear();
    ends_.clear();
}

QByteArrayView LineStore::Line(qsizetype i) const {
    const size_t index = static_cast<size_t>(i);
    const qsizetype start = i == 0 ? 0 : ends_[index - 1];
    return QByteArrayView(bytes_.data() + start, ends_[index] - 2 - start);
}

QByteArrayList LineStore::ToList() const {
    QByteArrayList lines;
    lines.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i) lines.append(Line(i).toByteArray());
    return lines;
}

}  // namespace gpscard
