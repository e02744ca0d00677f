#pragma once

// How a fuzz input for the card commands is laid out: four option bytes,
// then the card image from sector 2 on. Sector 1 holds nothing the layout
// uses, so the fuzzer spends no mutations on it; the harness puts a fixed
// pattern there, which copying commands still read.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace gpscard::fuzz {

enum CardFuzzFlag : uint8_t {
    kAllElements = 1 << 0,    // CheckBox1 "Alle Elemente lesen"
    kSlowReading = 1 << 1,    // CheckBox2 "Schnelleres Lesen" unchecked
    kUniversalTime = 1 << 2,  // CheckBox4 "In MEZ umrechnen" unchecked
    kSummerTime = 1 << 3,     // CheckBox5
    kFlip = 1 << 4,           // CheckBox6 "Vertikal spiegeln"
    kMirror = 1 << 5,         // CheckBox7 "Horizontal spiegeln"
    kFromDrive = 1 << 6,      // the card as a drive instead of a loaded image
    kPlanted = 1 << 7,        // links and FIFOs under the output names, not old files
};

struct CardFuzzInput {
    uint8_t flags = 0;
    int8_t entry = 1;  // Edit4 for "TOC-Eintrag lesen"
    int8_t from = 2;   // Edit6
    int8_t to = 3;     // Edit7; also where the slider and the plot click go
    QByteArray card;   // the whole card image, sector 1 included
};

constexpr size_t kCardFuzzHeader = 4;
constexpr int kCardFuzzSectorSize = 512;

inline QByteArray CardFuzzFirstSector() { return QByteArray(kCardFuzzSectorSize, 'S'); }

inline CardFuzzInput ParseCardFuzzInput(const uint8_t* data, size_t size) {
    CardFuzzInput input;
    if (size >= kCardFuzzHeader) {
        input.flags = data[0];
        input.entry = static_cast<int8_t>(data[1]);
        input.from = static_cast<int8_t>(data[2]);
        input.to = static_cast<int8_t>(data[3]);
        data += kCardFuzzHeader;
        size -= kCardFuzzHeader;
    } else {
        size = 0;
    }
    input.card = CardFuzzFirstSector() +
                 QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return input;
}

// The inverse, for seeds: the card's first sector is dropped.
inline QByteArray EncodeCardFuzzInput(const CardFuzzInput& input) {
    QByteArray bytes;
    bytes.append(static_cast<char>(input.flags));
    bytes.append(static_cast<char>(input.entry));
    bytes.append(static_cast<char>(input.from));
    bytes.append(static_cast<char>(input.to));
    bytes.append(input.card.mid(kCardFuzzSectorSize));
    return bytes;
}

}  // namespace gpscard::fuzz
