// Writes the seed corpora of the fuzz targets: OUT/jpeg/*.jpg and
// OUT/card_commands/*.bin (card inputs as card_fuzz_input.h lays them out) and
// OUT/geotag/*.bin (entry fields and a picture, as geotag_fuzz_input.h lays them out),
// OUT/rescue_map/*.map (mapfiles) and OUT/sidecar_merge/*.xmp (sidecars).

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <limits>

#include "card/rescue_identity.h"
#include "card/rescue_map.h"
#include "card_fuzz_input.h"
#include "fixtures/card_image_builder.h"
#include "geotag_fuzz_input.h"
#include "jpeg_seeds.h"

namespace {

using gpscard::fixtures::CardImageBuilder;
using gpscard::fixtures::FixtureEntry;
using gpscard::fuzz::CardFuzzInput;

// Builds small cards, mapfiles and sidecars in memory and writes them, with the JPEG seeds, into
// one subfolder per kind of input. The entry helpers give card entries one shared date and time,
// so a seed differs just where its name says it should; the card list combines those entries with
// the generated pictures. The main function must create the subfolders before it writes, because
// the write helper opens files but makes no folders. The card seeds are used twice: encoded with
// their flags for card_commands, and as bare card bytes for recover. The first failure ends the
// run with exit code 1 and leaves the files already written in place.
FixtureEntry Entry(const QByteArray& folder, const QByteArray& file, float north, float east,
                   float altitude) {
    return gpscard::fixtures::NamedEntry(folder, file)
        .Date(21, 6, 24)
        .Time(14, 30, 5)
        .Position(north, east, altitude);
}

FixtureEntry Picture(const QByteArray& file, const QByteArray& jpeg, float north, float east) {
    return Entry("BILDER", file, north, east, 519.5f).Content(jpeg);
}

struct CardSeed {
    const char* name;
    CardFuzzInput input;
};

std::vector<CardSeed> CardSeeds() {
    const std::vector<gpscard::fuzz::JpegSeed> jpegs = gpscard::fuzz::MakeJpegSeeds();
    // The index wraps around, so asking for picture 4 still gives one if the list gets shorter
    // than five. The list must hold at least one picture, as the remainder by zero is undefined.
    const auto jpeg = [&](int i) { return jpegs[static_cast<size_t>(i) % jpegs.size()].bytes; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    CardImageBuilder walk;
    walk.Label("FUZZKARTE")
        .Add(Entry("INIT", "START", 48.1f, 11.5f, 500.0f))
        .Add(Picture("IMG_1", jpeg(0), 48.137154f, 11.576124f))
        .Add(Picture("IMG_2", jpeg(2), 48.2f, 11.6f))
        .Add(Picture("IMG_3", jpeg(3), -33.9f, 18.4f))
        .Add(Entry("TEXT", "NOTIZ", 48.3f, 11.7f, -3.7f));

    CardImageBuilder odd;
    // The name holds path separators, a control byte and a byte outside ASCII, and the position is
    // not a number or infinite. The sectors run backwards, from 9 to 4, with a negative byte count
    // in the last one.
    FixtureEntry backwards = Entry("BILDER", "../x/\x01\xE4", nan, inf, nan);
    backwards.startSector = 9;
    backwards.endSector = 4;
    backwards.endSegmentBytes = -7;
    // The first sector is negative and 600 bytes are claimed in a last sector that holds 512. An
    // altitude of 3e9 is beyond a signed 32-bit integer, whose top is 2147483647, so code that
    // converts it unchecked would overflow.
    FixtureEntry wide = Entry("BILDER", "WIDE", -inf, 1e30f, 3e9f);
    wide.startSector = -3;
    wide.endSector = 2;
    wide.endSegmentBytes = 600;
    // Asks for a count of 40 with three entries added, so the count and the contents disagree. The
    // last entry is an ordinary picture, which gives a reader something to find after the two odd
    // ones.
    odd.EntryCount(40).Add(backwards).Add(wide).Add(Picture("P", jpeg(4), 0.0f, 0.0f));

    CardImageBuilder empty;
    empty.EntryCount(0).MinimumSectors(4);

    CardImageBuilder single;
    single.TruncateToUsed().Add(Picture("EINS", jpeg(1), 47.0f, 8.0f));

    using F = gpscard::fuzz::CardFuzzFlag;
    // The three walk rows hold the same card and differ in flags and numbers alone, so they lead
    // to different work on equal bytes. The names become file names in two folders, so two rows
    // with the same name would overwrite each other.
    return {
        {"walk_range", {0, 2, 2, 4, walk.Build()}},
        {"walk_all_turned", {F::kAllElements | F::kFlip | F::kMirror, 3, 1, 5, walk.Build()}},
        {"walk_drive", {F::kAllElements | F::kFromDrive | F::kSummerTime, 0, 1, 2, walk.Build()}},
        {"odd_entries", {F::kAllElements | F::kFlip, 2, -1, 3, odd.Build()}},
        {"empty_card", {F::kAllElements | F::kSlowReading, -1, 0, 0, empty.Build()}},
        {"single_truncated", {F::kUniversalTime, 1, 1, 1, single.Build()}},
    };
}

// Truncating matters when the folder is filled again: a shorter seed would otherwise keep the tail
// of the longer file before it. A short write counts as a failure.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Maps as this program writes them (with and without a known card) and as
// ddrescue does, with its comments and a phase this program never writes.
std::vector<std::pair<const char*, QByteArray>> MapSeeds() {
    using gpscard::BlockStatus;
    // 269824 bytes are 527 sectors of 512 bytes.
    gpscard::RescueMap map(269824);
    map.Mark(0, 65536, BlockStatus::Finished);
    // This sector lies inside the range marked finished on the line before, with finished bytes on
    // both sides of it.
    map.Mark(4096, 512, BlockStatus::BadSector);
    // Neither 70000 nor 90000 is a multiple of 512, so these two blocks begin in the middle of a
    // sector. The ranges 65536 to 70000 and 78192 to 90000 are left unmarked between them.
    map.Mark(70000, 8192, BlockStatus::NonTrimmed);
    map.Mark(90000, 4096, BlockStatus::NonScraped);
    map.currentPos = 90000;
    map.phase = gpscard::RescuePhase::Scraping;
    // 64 characters is the length of a SHA-256 digest in hex, and c is a valid hex digit.
    const QByteArray digest(64, 'c');
    // The last map mixes number forms. With C's prefixes the size 00000001000 is octal, 512 bytes
    // or 0x200, which is why the next block begins at 0x00117200; the 1000 there is decimal. A
    // reader that took the octal size as decimal would see the blocks overlap.
    return {
        {"known_card.map",
         map.Format({QStringLiteral("Mapfile. Created by gpscard-cli image --map"),
                     gpscard::IdentityLine({digest, QStringLiteral("0x1c2d3e4f")})})},
        {"unknown_card.map", map.Format({gpscard::IdentityLine({{}, {}})})},
        {"ddrescue.map",
         "# Mapfile. Created by GNU ddrescue version 1.27\n"
         "# Command line: ddrescue /dev/sdb card.img card.map\n"
         "# Start time:   2026-06-21 07:41:01\n"
         "# current_pos  current_status  current_pass\n"
         "0x00120000     F               1\n"
         "#      pos        size  status\n"
         "0x00000000  0x00117000  +\n"
         "0x00117000  00000001000  -\n"
         "0x00117200  1000  ?\n"},
    };
}

// The first sidecar already has a latitude and an altitude, next to a rating and a keyword that
// are not about position, so a merge meets both kinds of property. The second has an RDF element
// with no description inside, so there is nothing yet to merge into.
std::vector<std::pair<const char*, QByteArray>> SidecarSeeds() {
    return {
        {"manager.xmp",
         "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
         "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmp:Rating=\"4\" "
         "exif:GPSLatitude=\"10,0.000000S\" exif:GPSAltitude=\"99999/100\"><dc:subject><rdf:Bag>"
         "<rdf:li>Berge</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>\n"
         "<?xpacket end=\"w\"?>\n"},
        {"bare.xmp",
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>"},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates the output folder itself and succeeds for folders that exist, so the
    // program can run again over an earlier result.
    if (!out.mkpath("jpeg") || !out.mkpath("card_commands") || !out.mkpath("geotag") ||
        !out.mkpath("rescue_map") || !out.mkpath("sidecar_merge") || !out.mkpath("recover"))
        return 1;
    for (const auto& [name, text] : MapSeeds())
        if (!WriteFile(out.filePath(QStringLiteral("rescue_map/") + name), text)) return 1;
    for (const auto& [name, text] : SidecarSeeds())
        if (!WriteFile(out.filePath(QStringLiteral("sidecar_merge/") + name), text)) return 1;
    for (const gpscard::fuzz::JpegSeed& seed : gpscard::fuzz::MakeJpegSeeds())
        if (!WriteFile(out.filePath("jpeg/" + seed.name), seed.bytes)) return 1;
    // Each picture with a position, with an impossible date, and without a fix.
    const uint8_t date[3] = {31, 12, 23}, badDate[3] = {0, 13, 24};
    // The first time is 23:30:07 on 31 December, so a time zone half an hour or more ahead moves
    // it into the next year. The second has day 0, month 13 and hour 25.
    const QByteArray headers[] = {
        gpscard::fuzz::EncodeGeotagHeader(date, 23, 30, 7, -33.8688f, 151.2093f, -12.5f, 1),
        gpscard::fuzz::EncodeGeotagHeader(badDate, 25, 0, 0, 48.1f, -11.5f, 500.0f, 2),
        gpscard::fuzz::EncodeGeotagHeader(date, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0),
    };
    int n = 0;
    for (const gpscard::fuzz::JpegSeed& seed : gpscard::fuzz::MakeJpegSeeds()) {
        // The headers take turns, so a picture gets one of the three: picture 4 gets headers[1].
        // The 3 must stay equal to the length of the array.
        const QByteArray& header = headers[n % 3];
        // The counter goes up here, after the header was chosen, so file 4.bin is the one with the
        // header for 4.
        if (!WriteFile(out.filePath(QStringLiteral("geotag/%1.bin").arg(n++)), header + seed.bytes))
            return 1;
    }
    for (const CardSeed& seed : CardSeeds()) {
        const QString name = QString::fromLatin1(seed.name) + QStringLiteral(".bin");
        if (!WriteFile(out.filePath("card_commands/" + name),
                       gpscard::fuzz::EncodeCardFuzzInput(seed.input)))
            return 1;
        // The card as recover reads it, and with its first TOC sector and
        // its Master-TOC gone in turn.
        QByteArray card = seed.input.card;
        if (!WriteFile(out.filePath("recover/" + name), card)) return 1;
        // Sectors count from 1, so sector 3 is bytes 1024 to 1535. The card is changed in place:
        // the file with prefix 3 lacks sector 3, and the one with prefix 2 lacks both. A card too
        // short for sector 3 can still lose sector 2.
        for (const int sector : {3, 2}) {
            if (card.size() < sector * 512) continue;
            card.replace((sector - 1) * 512, 512, QByteArray(512, '\0'));
            if (!WriteFile(out.filePath(QStringLiteral("recover/%1_%2").arg(sector).arg(name)),
                           card))
                return 1;
        }
    }
    return 0;
}
