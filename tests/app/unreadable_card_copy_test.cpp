// A card with sectors that can't be read, copied with "Image erstellen":
// the image loads back and gives the same listing and the same pictures as
// the card, since the unreadable sectors are zeros in both.

#include <gtest/gtest.h>

#include <QDir>
#include <set>

#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// The real reader, with some sectors that always fail, as damaged ones do.
class DamagedReader : public RawDeviceReader {
public:
    std::set<int32_t> failing;
    bool ReadSector(const QString& device, int32_t n, uint8_t* buffer) override {
        if (failing.count(n)) return false;
        return RawDeviceReader::ReadSector(device, n, buffer);
    }
    bool ReadRun(const QString& device, int64_t first, size_t bytes, uint8_t* out) override {
        const auto end = first + static_cast<int64_t>((bytes + kSectorSize - 1) / kSectorSize);
        if (failing.lower_bound(static_cast<int32_t>(first)) !=
            failing.lower_bound(static_cast<int32_t>(end)))
            return false;
        return RawDeviceReader::ReadRun(device, first, bytes, out);
    }
};

class UnreadableCardCopyTest : public FormTest {
protected:
    TForm1& DamagedForm() {
        form = std::make_unique<TForm1>(FormServices{&dialogs, &errors, &ticks, &drives, &damaged});
        return *form;
    }
    // Lists every entry and extracts every picture; the listing's lines and
    // the pictures' bytes, by file name.
    std::pair<QByteArrayList, QMap<QString, QByteArray>> ListAndExtract(const QString& folder) {
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
        form->CheckBox1.SetChecked(true);
        UserClick(form->Button6);
        const QByteArrayList listing = form->Memo1.Lines();
        UserClick(form->Button4);
        QMap<QString, QByteArray> pictures;
        for (const QString& name : FilesMatching("*.jpg")) pictures[name] = ReadFile(name);
        QDir::setCurrent(dir.path());
        return {listing, pictures};
    }

    DamagedReader damaged;
};

TEST_F(UnreadableCardCopyTest, ImageListsAndExtractsWhatTheCardGives) {
    CardImageBuilder builder;
    builder.Label("BESCHAEDIGT");
    for (int i = 1; i <= 20; ++i) {
        builder.Add(fixtures::NamedEntry(i % 3 ? "BILDER" : "TEXT", "IMG_" + QByteArray::number(i))
                        .Time(static_cast<uint8_t>(i), 0)
                        .Position(48.0f + i / 100.0f, 11.0f + i / 100.0f)
                        .Content(QByteArray(300 + 100 * i, static_cast<char>('a' + i))));
    }
    const QByteArray card = builder.Build();
    AddDrive("karte_dev", card);
    // Sector 4 holds entries 9 to 16; 8 and 9 are picture data.
    damaged.failing = {4, 8, 9};
    TForm1& f = DamagedForm();

    const auto [cardListing, cardPictures] = ListAndExtract(dir.filePath("von_karte"));
    dialogs.answers.push_back(dir.filePath("kopie"));
    UserClick(f.Button8);
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              "Imageerstellung beendet - 3 Sektoren konnten nicht gelesen werden und wurden mit "
              "Nullen gefüllt.");
    LoadImage(dir.filePath("kopie.img"));
    ASSERT_TRUE(f.State.ImageMode);
    const auto [imageListing, imagePictures] = ListAndExtract(dir.filePath("vom_image"));

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    ASSERT_EQ(cardListing.size(), 20 * 13);
    EXPECT_EQ(imageListing, cardListing);
    // Entries 9 to 16 read as zeros from both: no name, no picture.
    EXPECT_EQ(cardListing[8 * 13 + 2], "Dateiname: ");
    EXPECT_EQ(cardPictures.size(), 14 - 5);  // 14 pictures, 5 of them in entries 9 to 16
    EXPECT_EQ(imagePictures.keys(), cardPictures.keys());
    for (const QString& name : cardPictures.keys()) {
        const QByteArray& fromCard = cardPictures[name];
        const QByteArray& fromImage = imagePictures.value(name);
        EXPECT_TRUE(fromImage == fromCard)
            << name.toStdString() << ": " << fromImage.size() << " bytes from the image, "
            << fromCard.size() << " from the card";
    }
}

// The program's own image ends inside the last file's last sector; that
// file still comes out whole from the image, with no unreadable sector.
TEST_F(UnreadableCardCopyTest, LastPictureOfAProgramMadeImageIsWhole) {
    const FixtureEntry e = fixtures::NamedEntry("BILDER", "LETZT").Content(QByteArray(700, 'L'));
    AddDrive("karte_dev", CardImageBuilder().Add(e).Build());
    TForm1& f = DamagedForm();
    dialogs.answers.push_back(dir.filePath("kopie"));
    UserClick(f.Button8);
    ASSERT_EQ(ReadFile(dir.filePath("kopie.img")).size(), 3 * 512 + 700);
    LoadImage(dir.filePath("kopie.img"));
    f.Edit6.SetText("1");
    f.Edit7.SetText("1");
    UserClick(f.Button4);

    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(f.Memo1.Count(), 10);  // the entry's report, nothing unreadable
    const QStringList pictures = FilesMatching("LETZT_*.jpg");
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(ReadFile(pictures[0]), e.content);
}

}  // namespace
}  // namespace gpscard::testing
