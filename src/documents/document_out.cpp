/*
 * Gathers a document's text in one string and passes it to the sink in blocks of about 256 KiB,
 * remembering whether the sink refused one.
 */
#include "documents/document_out.h"

#include <algorithm>
#include <charconv>

#include "geo/geo_text.h"
#include "platform/core/ansi.h"
#include "platform/core/json_line.h"
#include "platform/core/number_text.h"
#include "track/entry_time.h"

namespace gpscard {

namespace {

constexpr size_t kBlockBytes = size_t{1} << 18;

}  // namespace

DocumentOut::DocumentOut(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBlockBytes); }

DocumentOut& DocumentOut::operator<<(std::string_view text) {
    buffer_.append(text);
    // Tested after the append, so a block can exceed kBlockBytes: 262,000 bytes held and 1,000
    // added go out as 263,000.
    if (buffer_.size() >= kBlockBytes) Spill();
    return *this;
}

DocumentOut& DocumentOut::operator<<(const QByteArray& text) {
    return *this << std::string_view(text.constData(), static_cast<size_t>(text.size()));
}

DocumentOut& DocumentOut::operator<<(char c) { return *this << std::string_view(&c, 1); }

void DocumentOut::Real(double value) {
    char text[kStoredRealCapacity];
    *this << std::string_view(text, static_cast<size_t>(WriteStoredReal(text, value) - text));
}

void DocumentOut::UtcTime(uint32_t seconds) {
    char text[kUtcTimeTextSize];
    *this << std::string_view(text, size_t(WriteUtcTime(text, TrackTime(seconds)) - text));
}

void DocumentOut::Text(QStringView text) {
    if (IsAscii(text)) {
        for (const QChar c : text) buffer_ += static_cast<char>(c.unicode());
        if (buffer_.size() >= kBlockBytes) Spill();
    } else {
        *this << text.toUtf8();
    }
}

void DocumentOut::JsonText(QStringView text) {
    AppendJsonString(buffer_, text);
    if (buffer_.size() >= kBlockBytes) Spill();
}

// The tail of a document reaches the sink only through this call; destruction hands on nothing.
bool DocumentOut::Finish() {
    Spill();
    return !failed_;
}

void DocumentOut::Spill() {
    // After a refusal the sink is not called again, but the buffer is still emptied, so a writer
    // can run on without memory growing.
    if (!failed_ && !buffer_.empty() && !sink_(buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
}

}  // namespace gpscard
