#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdint>

namespace gpscard::testing {

// The file's bytes; empty when it can't be read.
QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& bytes);

// Three pictures of `sectors` sectors each in a sparse image; an empty
// name when it could not be written.
QString WriteThreePictureCard(const QString& path, int32_t sectors);

// Starts `extract --progress -C out SOURCE` in `folder` and reads its stderr
// into `err` until the first of the three pictures is done.
void StartExtractUntilTheFirstPicture(QProcess& process, const QString& folder,
                                      const QString& source, QByteArray& err);

// The program's environment with every pread of sector `sector` of `file`
// (a file or a block device) failing with EIO.
QProcessEnvironment FailingReadEnvironment(const QString& file, int sector);
// The same with every pread that touches `sectors` ("4-9,30-77") failing,
// each failed read a line "FIRST LAST" in the file `log`.
QProcessEnvironment FailingReadEnvironment(const QString& file, const QString& sectors,
                                           const QString& log);

// The program's environment with the kernel refusing to link a file's
// descriptor itself, each refusal a line in the file `log`.
QProcessEnvironment RefusedDescriptorLinkEnvironment(const QString& log);

}  // namespace gpscard::testing
