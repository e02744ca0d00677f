#include "cli/sidecar_file.h"

#include <sys/stat.h>
#include <QFile>

#include "geo/xmp_sidecar.h"

namespace gpscard::cli {

std::variant<QByteArray, QString> SidecarContent(const QString& path, const QByteArray& ours) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return ours;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the sidecar can't be read (%1); left as it is")
            .arg(file.errorString());
    const std::optional<QByteArray> merged = MergeXmpSidecar(file.readAll(), ours);
    if (!merged) return QStringLiteral("the sidecar is no XMP that exiv2 reads; left as it is");
    return *merged;
}

}  // namespace gpscard::cli
