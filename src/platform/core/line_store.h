#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <vector>

namespace gpscard {

// Lines of text kept as a text file holds them, one buffer with every line
// followed by CR LF, and where each line ends. Appending a line costs a copy
// of its bytes rather than an allocation, and the file's bytes are there
// already: a report of 200,000 lines is a few megabytes in one piece instead
// of 200,000 small blocks.
class LineStore {
public:
    // Takes the line as given; a CR LF inside it stays part of the line.
    void Append(QByteArrayView line);
    // Keeps the buffers for the next lines.
    void Clear();

    qsizetype Count() const { return static_cast<qsizetype>(ends_.size()); }
    bool IsEmpty() const { return ends_.empty(); }
    // Line i, without its CR LF; valid until the next change.
    QByteArrayView Line(qsizetype i) const;
    QByteArrayList ToList() const;
    // Every line followed by CR LF; no lines give no bytes.
    QByteArrayView TextCrLf() const { return QByteArrayView(bytes_.data(), bytes_.size()); }

private:
    std::vector<char> bytes_;
    std::vector<qsizetype> ends_;  // just past each line's CR LF
};

}  // namespace gpscard
