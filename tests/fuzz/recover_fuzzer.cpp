// Finds the records and the pictures of an arbitrary card image, as recover
// does: every record kept is one the logger could write, every picture
// handed out lies inside the card, one taken as whole starts with a JPEG's
// SOI and is named only by a record that begins where it does. A crash, a
// sanitizer report, a leak or a broken promise is a finding.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "card/card_records.h"
#include "card/sector_source.h"
#include "pictures/card_recovery.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "recover_fuzzer: %s\n", what);
    std::abort();
}

QTemporaryDir* folder = nullptr;

void Check(const gpscard::RecoveredPicture& p, int64_t bytes, const gpscard::CardRecords& found) {
    using gpscard::RecoveryStatus;
    if (p.firstSector < 1 || p.lastSector < p.firstSector) Broken("sectors out of order");
    if ((p.firstSector - 1) * 512 >= bytes) Broken("a picture outside the card");
    if (p.data.size() > p.bytes || p.missingBytes > p.bytes) Broken("more bytes than it has");
    const bool written = p.status == RecoveryStatus::Ok || p.status == RecoveryStatus::Incomplete;
    if (p.status == RecoveryStatus::Ok && !p.record &&
        (p.data.size() < 3 || uint8_t(p.data[0]) != 0xFF || uint8_t(p.data[1]) != 0xD8))
        Broken("a whole picture that is no JPEG");
    if (!written && p.status != RecoveryStatus::Undecodable && !p.data.isEmpty())
        Broken("bytes for a picture not to be written");
    if (p.record) {
        if (!gpscard::PlausibleRecord(p.record->entry, bytes)) Broken("an implausible record");
        if (int64_t{p.record->entry.StartSector} + 1 != p.firstSector)
            Broken("a record that begins elsewhere");
        if (found.masterToc && p.record->n <= found.toc.EntryCount)
            Broken("a counted record among the ones found");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!folder) folder = new QTemporaryDir;
    const QString path = folder->filePath(QStringLiteral("card.img"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            Broken("cannot write the card");
    }
    const std::unique_ptr<gpscard::ImageSectorSource> source =
        gpscard::ImageSectorSource::Open(path);
    if (!source) Broken("cannot open the card");
    const gpscard::CardRecords records = gpscard::FindCardRecords(*source, nullptr);
    for (const gpscard::FoundRecord& r : records.uncounted)
        if (!gpscard::PlausibleRecord(r.entry, int64_t(size))) Broken("an implausible record");
    gpscard::RecoveryScope scope;
    scope.threads = 1;
    scope.wholeDevice = (size & 1) != 0;
    gpscard::RecoverPictures(*source, records, scope, [&](gpscard::RecoveredPicture& p) {
        Check(p, int64_t(size), records);
    });
    return 0;
}
