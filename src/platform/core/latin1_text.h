#pragma once

#include <QLatin1StringView>
#include <QString>

namespace gpscard {

// Puts `text` into `target` in place, character by character: when `target`
// holds its buffer alone and has room, nothing is allocated and no shared
// count changes hands, which a text rewritten for every sector of a copy
// must not pay for. False when `target` already read `text`.
inline bool ReplaceLatin1(QString& target, QLatin1StringView text) {
    const qsizetype size = text.size();
    const char* in = text.data();
    if (target.size() == size && target.isDetached()) {
        // The common case: compared while it is written, in one pass.
        char16_t* out = reinterpret_cast<char16_t*>(target.data());
        char16_t differ = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = static_cast<unsigned char>(in[i]);
            differ |= static_cast<char16_t>(out[i] ^ c);
            out[i] = c;
        }
        return differ != 0;
    }
    // A shared text is compared first: an equal one stays shared.
    if (target == text) return false;
    target.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(target.data());
    for (qsizetype i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(in[i]);
    return true;
}

}  // namespace gpscard
