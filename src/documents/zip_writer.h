// A ZIP archive written as it goes, for KMZ: entries one after the other,
// each deflated (of a size not known before) or stored (held whole), then
// the central directory. Streams into a DocumentOut, so an archive of any
// size holds no more than one entry's bytes at a time.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "documents/document_out.h"

namespace gpscard {

class ZipWriter {
public:
    // `time`: the entries' modification time, in the archive's local-time
    // fields as UTC (ZIP keeps no zone).
    ZipWriter(DocumentOut& out, const QDateTime& time);
    ~ZipWriter();

    // A deflated entry: Begin, any number of Write, End.
    void BeginDeflated(const QString& name);
    void Write(const char* data, size_t size);
    void EndDeflated();
    // An entry held whole, stored as it is (a JPEG gains nothing deflated).
    void AddStored(const QString& name, const QByteArray& bytes);
    // The central directory; false when anything failed, or the archive
    // outgrew what ZIP without its 64-bit extension can hold (4 GiB,
    // 65,535 entries).
    bool Finish();

private:
    struct Entry {
        QByteArray name;
        uint32_t crc = 0;
        uint64_t packed = 0;
        uint64_t size = 0;
        uint64_t offset = 0;
        uint16_t method = 0;
        bool descriptor = false;
    };
    void Bytes(const char* data, size_t size);
    QByteArray SharedFields(const Entry& entry) const;
    void LocalHeader(const Entry& entry);
    void Deflate(const char* data, size_t size, bool last);

    DocumentOut& out_;
    uint16_t dosTime_ = 0;
    uint16_t dosDate_ = 0;
    uint64_t written_ = 0;
    std::vector<Entry> entries_;
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
    bool failed_ = false;
};

}  // namespace gpscard
