#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace gpscard::cli {

// The most an existing sidecar may hold to be merged: real ones hold a few
// kilobytes, and exiv2 takes several times a sidecar's size to read it.
constexpr int64_t kMaxSidecarBytes = 4 * 1024 * 1024;

// Why an existing sidecar is left as it is: the problem's kind and reason.
struct SidecarRefusal {
    QString kind;  // "not_written", "too_large"
    QString why;
};

// What PICTURE.xmp under `path` is to hold when `ours` (an XmpSidecar) goes
// in: `ours` where no regular file stands; else that file's XMP with our GPS
// and date properties put in and everything else kept (MergeXmpSidecar).
// Refused when the file can't be read, holds more than kMaxSidecarBytes
// (never read then), or is no XMP that exiv2 reads: it is then left as it is.
std::variant<QByteArray, SidecarRefusal> SidecarContent(const QString& path,
                                                        const QByteArray& ours);

}  // namespace gpscard::cli
