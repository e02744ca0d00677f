/*
 * Works out the bytes a sidecar is to hold without writing anything: the new content alone, a
 * merge with the file that stands there, or a refusal for the caller to report.
 */
#include "cli/sidecar_file.h"

#include <sys/stat.h>
#include <QFile>

#include "geo/xmp_sidecar.h"

namespace gpscard::cli {
namespace {

// The shift turns bytes into MiB for the text: 4194304 >> 20 is 4.
SidecarRefusal TooLarge(int64_t bytes) {
    return {QStringLiteral("too_large"),
            QStringLiteral("the sidecar holds %1 bytes, more than the %2 MiB a sidecar is "
                           "merged in; left as it is")
                .arg(bytes)
                .arg(kMaxSidecarBytes >> 20)};
}

}  // namespace

std::variant<QByteArray, SidecarRefusal> SidecarContent(const QString& path,
                                                        const QByteArray& ours) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link counts as no regular file and `ours` is
    // returned without reading its target.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return ours;
    if (info.st_size > kMaxSidecarBytes) return TooLarge(info.st_size);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SidecarRefusal{QStringLiteral("not_written"),
                              QStringLiteral("the sidecar can't be read (%1); left as it is")
                                  .arg(file.errorString())};
    // It may have grown since it was measured.
    const QByteArray existing = file.read(kMaxSidecarBytes + 1);
    // The read asks for one byte over the limit: 4194304 bytes back still fit, 4194305 show that
    // the file is too large.
    if (existing.size() > kMaxSidecarBytes) return TooLarge(file.size());
    const std::optional<QByteArray> merged = MergeXmpSidecar(existing, ours);
    if (!merged)
        return SidecarRefusal{
            QStringLiteral("not_written"),
            QStringLiteral("the sidecar is no XMP that exiv2 reads; left as it is")};
    return *merged;
}

}  // namespace gpscard::cli
