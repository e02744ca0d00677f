// "Bilder lesen" and "Image erstellen" from a card with one unreadable
// sector inside a block: reading ahead in blocks gives the same report, the
// same status line and the same files, byte for byte, as reading sector by
// sector.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

#include "fixtures/card_image_builder.h"
#include "support/failing_sector_reader.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

struct CardRun {
    QByteArrayList report;               // of "Bilder lesen"
    QString pictureStatus;               // the status line after it
    QMap<QString, QByteArray> pictures;  // by name, the tick left out
    QString imageStatus;                 // after "Image erstellen"
    QByteArray image;
};

class BlockReadsFormTest : public FormTest {
protected:
    // Two pictures of 1.5 MiB each, the card's second block lying inside the
    // first; fake ticks that stand still give every run the same names.
    void SetUp() override {
        FormTest::SetUp();
        CardImageBuilder& builder = builder_;
        for (int i = 0; i < 2; ++i) {
            builder.Add(fixtures::NamedEntry("BILDER", "IMG_" + QByteArray::number(i + 1))
                            .Time(static_cast<uint8_t>(10 + i), 0)
                            .Content(fixtures::PatternBytes(3 * 512 * 1024, 5, i, 11)));
        }
        card_ = builder.Build();
        AddDrive("karte_dev", card_);
    }

    CardRun Run(FailingSectorReader& reader, const QString& folder) {
        form = std::make_unique<TForm1>(FormServices{&dialogs, &errors, &ticks, &drives, &reader});
        QDir().mkpath(dir.filePath(folder));
        QDir::setCurrent(dir.filePath(folder));
        CardRun run;
        form->CheckBox1.SetChecked(true);
        UserClick(form->Button4);
        run.report = form->Memo1.Lines();
        run.pictureStatus = form->StatusBar1.SimpleText();
        for (const QString& name : FilesMatching("*.jpg")) run.pictures[name] = ReadFile(name);
        dialogs.answers.push_back(dir.filePath(folder + "/kopie"));
        UserClick(form->Button8);
        run.imageStatus = form->StatusBar1.SimpleText();
        run.image = ReadFile(dir.filePath(folder + "/kopie.img"));
        QDir::setCurrent(dir.path());
        return run;
    }

    CardImageBuilder builder_;
    QByteArray card_;
};

TEST_F(BlockReadsFormTest, OneUnreadableSectorInsideABlockIsReportedAsSectorBySector) {
    const int64_t blockSectors = kReadAheadBytes / kSectorSize;
    const int64_t bad = blockSectors + 300;  // in the second block, inside the first picture
    const BadSectorRead modes[] = {BadSectorRead::Error, BadSectorRead::ShortRead};
    for (BadSectorRead mode : modes) {
        SCOPED_TRACE(mode == BadSectorRead::Error ? "error" : "short read");
        FailingSectorReader bySector(kSectorSize, bad, mode);
        FailingSectorReader byBlock(kReadAheadBytes, bad, mode);
        const CardRun expected = Run(bySector, "sektorweise");
        const CardRun got = Run(byBlock, "blockweise");
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();

        // Sector by sector: one line for the bad sector, zeros in its place.
        EXPECT_EQ(expected.report.count(QByteArray("Sektor ") + QByteArray::number(bad) +
                                        " konnte nicht gelesen werden."),
                  1);
        EXPECT_EQ(expected.imageStatus,
                  "Imageerstellung beendet - 1 Sektoren konnten nicht gelesen werden und wurden "
                  "mit Nullen gefüllt.");
        QByteArray card = card_;
        card.replace((bad - 1) * kSectorSize, kSectorSize, QByteArray(kSectorSize, '\0'));
        EXPECT_TRUE(expected.image == card.left(expected.image.size()));
        ASSERT_EQ(expected.pictures.size(), 2);

        // Reading ahead: the same, byte for byte, in far fewer reads.
        EXPECT_EQ(got.report, expected.report);
        EXPECT_EQ(got.pictureStatus, expected.pictureStatus);
        EXPECT_EQ(got.imageStatus, expected.imageStatus);
        EXPECT_EQ(got.pictures.keys(), expected.pictures.keys());
        for (const QString& name : expected.pictures.keys())
            EXPECT_TRUE(got.pictures.value(name) == expected.pictures[name]) << name.toStdString();
        EXPECT_TRUE(got.image == expected.image);
        // Each command reads the failed block again sector by sector, and
        // the rest of the card in blocks.
        EXPECT_LT(byBlock.reads, 2 * (blockSectors + 20));
        EXPECT_GT(bySector.reads, 2 * (card_.size() / kSectorSize) - 10);
    }
}

TEST_F(BlockReadsFormTest, TheBrowserShowsAPictureWithAnUnreadableSectorAsSectorBySector) {
    // The browser starts at entry 2; the bad sector lies in its first block.
    const FixtureEntry second = builder_.Entry(2);
    const int64_t bad = second.startSector + 1 + 100;
    const auto browse = [&](FailingSectorReader& reader, const QString& folder) {
        form = std::make_unique<TForm1>(FormServices{&dialogs, &errors, &ticks, &drives, &reader});
        QDir().mkpath(dir.filePath(folder));
        QDir::setCurrent(dir.filePath(folder));
        form->RunUserEvent([&] { form->CheckBox3.SetChecked(true); });
        std::pair<QByteArrayList, QByteArray> shown{form->Memo1.Lines(), ReadFile("Scroll.jpg")};
        QDir::setCurrent(dir.path());
        return shown;
    };
    FailingSectorReader bySector(kSectorSize, bad, BadSectorRead::Error);
    FailingSectorReader byBlock(kReadAheadBytes, bad, BadSectorRead::Error);
    const auto expected = browse(bySector, "sektorweise");
    const auto got = browse(byBlock, "blockweise");
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();

    QByteArray card = card_;
    card.replace((bad - 1) * kSectorSize, kSectorSize, QByteArray(kSectorSize, '\0'));
    EXPECT_TRUE(expected.second == fixtures::ExtractedBytes(card, second));
    EXPECT_EQ(expected.first.count(QByteArray("Sektor ") + QByteArray::number(bad) +
                                   " konnte nicht gelesen werden."),
              1);
    EXPECT_EQ(got.first, expected.first);
    EXPECT_TRUE(got.second == expected.second);
}

}  // namespace
}  // namespace gpscard::testing
