#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace gpscard::cli {

// What PICTURE.xmp under `path` is to hold when `ours` (an XmpSidecar) goes
// in: `ours` where no regular file stands; else that file's XMP with our GPS
// and date properties put in and everything else kept (MergeXmpSidecar).
// A text saying why not when the file can't be read or is no XMP that
// exiv2 reads: it is then left as it is.
std::variant<QByteArray, QString> SidecarContent(const QString& path, const QByteArray& ours);

}  // namespace gpscard::cli
