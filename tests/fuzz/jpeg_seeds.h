#pragma once

// Small JPEGs of every kind the decoder meets, written with libjpeg itself,
// so that the fuzzers start from real headers, tables and scans.

#include <QByteArray>
#include <QString>
#include <vector>

namespace gpscard::fuzz {

struct JpegSeed {
    QString name;
    QByteArray bytes;
};

// Baseline and progressive, colour (4:2:0 and 4:4:4) and grayscale, with
// restart markers, optimised and arithmetic coding.
std::vector<JpegSeed> MakeJpegSeeds();

}  // namespace gpscard::fuzz
