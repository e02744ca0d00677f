#pragma once

#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>
#include <cstddef>
#include <vector>

namespace gpscard {

// A file created (or replaced) for writing, with its own write buffer so that
// per-sector writes cost a memcpy. Writing and closing report failure instead
// of hiding it; the caller decides what a failure means.
class OutputFile {
public:
    enum class Replace {
        // An existing file is emptied at once: if the program dies midway,
        // what is left is visibly short, never old bytes behind new ones.
        Truncate,
        // The old bytes are overwritten and the rest cut off at Close. Only
        // for the display file, rewritten at every step of the browser:
        // emptying a file first makes ext4 free its blocks and push the new
        // ones to disk at close, ten times the cost of writing the picture.
        InPlace,
    };

    // Raises "Datei %s kann nicht erstellt werden" when the file can't be made.
    explicit OutputFile(const QString& path, Replace replace = Replace::Truncate);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Write(const void* data, size_t size);
    // Flushes and closes; false when anything written was lost.
    bool Close();
    const QString& path() const { return path_; }

private:
    bool Flush();

    QString path_;
    int fd_ = -1;
    bool failed_ = false;
    bool cutAtClose_ = false;  // in place on a regular file: cut to its new length
    off_t written_ = 0;     // bytes that reached the file
    std::vector<char> buffer_;
    size_t used_ = 0;
};

// The bytes of a text file as the program writes them: every line, the last
// one included, followed by CR LF; no lines give no bytes.
QByteArray JoinLinesCrLf(const QByteArrayList& lines);

// Writes a text whose lines already end in CR LF, such as a memo's; raises
// the create error, or "Datei %s kann nicht geschrieben werden" when the
// bytes did not all land.
void WriteTextBytes(const QString& path, QByteArrayView text);

}  // namespace gpscard
