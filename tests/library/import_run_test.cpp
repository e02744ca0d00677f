// The import over a card in memory whose reads are counted: what a second
// run reads, what a card refilled, a removed file, a bad sector and a name
// taken by another card come to.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "card/card_reader.h"
#include "fixtures/card_image_builder.h"
#include "library/catalog.h"
#include "library/import_run.h"
#include "support/faulty_sector_source.h"

namespace gpscard {
namespace {

using fixtures::CardImageBuilder;
using fixtures::NamedEntry;
using testing::FaultySectorSource;

struct Voice : ImportVoice {
    QStringList problems, written;
    Prepared Prepare(int32_t, const TocEntry&, QByteArray picture) override {
        return {std::move(picture), {}};
    }
    void Problem(int32_t n, const QString& text) override {
        problems << QStringLiteral("entry %1: %2").arg(n).arg(text);
    }
    void Written(const QString& path) override { written << path; }
    bool Interrupted() override { return false; }
};

CardImageBuilder Card(const QByteArray& label, int pictures, int seed) {
    CardImageBuilder card;
    // A card's size and where its files start are the card's own, whatever
    // it holds.
    card.Label(label).VolumeSize(1 << 22).FirstDataSector(64);
    card.Add(NamedEntry("INIT", "START").Date(1, 6, 26).Time(8, 0));
    for (int i = 0; i < pictures; ++i)
        card.Add(NamedEntry("BILDER", "P" + QByteArray::number(i))
                     .Date(1, 6, 26)
                     .Time(9, 0, uint8_t(i))
                     .Content(fixtures::PatternBytes(1500 + 700 * i, 7, seed + i)));
    return card;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Library {
    QTemporaryDir dir;
    QString Root() const { return dir.filePath(QStringLiteral("lib")); }
    ImportRequest Request() const {
        ImportRequest request;
        request.library = Root();
        request.pattern = QStringLiteral("{date}/{file}.jpg");
        request.source = QStringLiteral("card.img");
        return request;
    }
    // One import of `image`, the sectors of `failing` failing every read;
    // `reads` keeps what the run read of each sector.
    ImportTotals Import(const QByteArray& image, Voice& voice, const ImportRequest& request,
                        const std::vector<int64_t>& failing = {}) {
        auto source = std::make_unique<FaultySectorSource>(image, false);
        for (const int64_t n : failing) source->Fail(n);
        FaultySectorSource* counted = source.get();
        CardReader reader(std::move(source));
        Catalog catalog(Root());
        const ImportTotals totals =
            ImportCard(reader, reader.ReadMasterToc(), catalog, request, voice);
        reads = counted->readsOf;
        return totals;
    }
    std::map<int64_t, int> reads;
};

// A second run over the same card reads the Master-TOC and the table and
// not one sector of a picture; a picture whose file was removed stays
// imported, and --restore writes it anew.
TEST(ImportRunTest, ASecondRunReadsNoPicture) {
    Library library;
    const CardImageBuilder card = Card("WEEK", 5, 1);
    const QByteArray image = card.Build();
    Voice first;
    EXPECT_EQ(library.Import(image, first, library.Request()).imported, 5);
    EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join(u'\n').toStdString();
    ASSERT_EQ(first.written.size(), 5);
    for (int n = 2; n <= 6; ++n)
        EXPECT_EQ(ReadAll(first.written[n - 2]), *card.Entry(n).content) << n;

    Voice second;
    const ImportTotals again = library.Import(image, second, library.Request());
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.known, 5);
    EXPECT_TRUE(second.written.isEmpty());
    const int32_t lastToc = card.LastTocSector();
    int pictureReads = 0;
    for (const auto& [sector, count] : library.reads) {
        EXPECT_LE(sector, lastToc) << "sector " << sector << " read " << count << " times";
        if (sector > lastToc) pictureReads += count;
    }
    EXPECT_EQ(pictureReads, 0);
    EXPECT_FALSE(library.reads.empty());

    ASSERT_TRUE(QFile::remove(first.written[2]));
    Voice removed;
    EXPECT_EQ(library.Import(image, removed, library.Request()).imported, 0);
    EXPECT_FALSE(QFile::exists(first.written[2]));
    ImportRequest restore = library.Request();
    restore.restore = true;
    Voice restored;
    EXPECT_EQ(library.Import(image, restored, restore).restored, 1);
    EXPECT_EQ(restored.written, QStringList{first.written[2]});
    EXPECT_EQ(ReadAll(first.written[2]), *card.Entry(4).content);
}

// A card emptied and filled anew has new records under the old entry
// numbers: its pictures are new, and their names, taken by the old ones,
// get numbers; more pictures on a known card are imported alone.
TEST(ImportRunTest, ARefilledCardIsNotTakenForTheOldPictures) {
    Library library;
    Voice voice;
    EXPECT_EQ(library.Import(Card("WEEK", 3, 1).Build(), voice, library.Request()).imported, 3);
    Voice grown;
    const ImportTotals more = library.Import(Card("WEEK", 5, 1).Build(), grown, library.Request());
    EXPECT_EQ(more.imported, 2);
    EXPECT_EQ(more.known, 3);
    const QString root = library.Root();
    EXPECT_EQ(grown.written, (QStringList{root + QStringLiteral("/2026-06-01/P3.jpg"),
                                          root + QStringLiteral("/2026-06-01/P4.jpg")}));

    const CardImageBuilder refilled = Card("WEEK", 2, 50);
    Voice again;
    const ImportTotals fresh = library.Import(refilled.Build(), again, library.Request());
    EXPECT_EQ(fresh.imported, 2);
    EXPECT_EQ(again.written, (QStringList{root + QStringLiteral("/2026-06-01/P0_2.jpg"),
                                          root + QStringLiteral("/2026-06-01/P1_2.jpg")}));
    EXPECT_EQ(ReadAll(again.written[0]), *refilled.Entry(2).content);
    EXPECT_EQ(Catalog(root).Cards().size(), 2u);
}

// A sector that fails leaves its picture unimported and told; the next run,
// the sector read well, imports it under the name it would have had.
TEST(ImportRunTest, APictureReadInPartIsTriedAgain) {
    Library library;
    const CardImageBuilder card = Card("WEEK", 3, 1);
    const int64_t inSecond = card.Entry(3).startSector + 2;  // read numbering
    Voice voice;
    EXPECT_EQ(library.Import(card.Build(), voice, library.Request(), {inSecond}).imported, 2);
    ASSERT_EQ(voice.problems.size(), 1);
    EXPECT_TRUE(voice.problems[0].startsWith(QStringLiteral("entry 3: sector_unreadable")))
        << voice.problems[0].toStdString();
    const QString name = library.Root() + QStringLiteral("/2026-06-01/P1.jpg");
    EXPECT_FALSE(QFile::exists(name));
    Voice again;
    EXPECT_EQ(library.Import(card.Build(), again, library.Request()).imported, 1);
    EXPECT_EQ(again.written, QStringList{name});
    EXPECT_EQ(ReadAll(name), *card.Entry(3).content);
}

// A file of another program under a picture's name is left alone; one with
// exactly the picture's bytes (a run that ended before it marked it) is
// taken as the picture's, so that no copy of it comes.
TEST(ImportRunTest, AFileUnderThePicturesNameIsNeverReplaced) {
    Library library;
    const CardImageBuilder card = Card("WEEK", 2, 1);
    const QString folder = library.Root() + QStringLiteral("/2026-06-01");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile foreign(folder + QStringLiteral("/P0.jpg"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly) && foreign.write("not the picture") > 0);
    foreign.close();
    QFile earlier(folder + QStringLiteral("/P1.jpg"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(*card.Entry(3).content) > 0);
    earlier.close();
    Voice voice;
    EXPECT_EQ(library.Import(card.Build(), voice, library.Request()).imported, 2);
    EXPECT_EQ(voice.written, (QStringList{folder + QStringLiteral("/P0_2.jpg"),
                                          folder + QStringLiteral("/P1.jpg")}));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/P0.jpg")), QByteArray("not the picture"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/P0_2.jpg")), *card.Entry(2).content);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

}  // namespace
}  // namespace gpscard
