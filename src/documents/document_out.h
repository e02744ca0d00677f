#pragma once

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "track/held_track.h"

namespace gpscard {

// Where a document goes while it is written: its bytes are gathered in one
// buffer of a fixed size and handed on whenever it fills, so a document of
// any length takes no more memory than that.
class DocumentOut {
public:
    // Takes one block of the document; false when it could not be kept.
    using Sink = std::function<bool(const char* data, size_t size)>;
    explicit DocumentOut(Sink sink);

    DocumentOut& operator<<(std::string_view text);
    DocumentOut& operator<<(const char* text) { return *this << std::string_view(text); }
    DocumentOut& operator<<(const QByteArray& text);
    DocumentOut& operator<<(char c);
    // The shortest text that reads back as the stored single-precision value.
    void Real(double value);
    // "2024-03-05T23:30:07Z" of seconds counted as EntryUtcSeconds counts them.
    void UtcTime(uint32_t seconds);
    // The text in UTF-8, and the text as a JSON string literal, written
    // straight into the document.
    void Text(QStringView text);
    void JsonText(QStringView text);

    // Hands on what is left; false when any block could not be kept.
    bool Finish();

private:
    void Spill();

    Sink sink_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace gpscard
