// "Karte erstellen" in the window: a folder dialog, the map folder of the
// loaded image or the selected drive, its page handed to the browser.
#include <gtest/gtest.h>

#include <QPushButton>

#include "pictures/picture_cards.h"

namespace gpscard::testing {
namespace {

// The bool parameter chooses the card's source, true for a loaded image and false for a drive. It
// exists for the TEST_P test alone: the TEST_F tests share this fixture but have no parameter, so
// they must pass the source themselves and not call GetParam.
class MapButtonTest : public FormTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // The last three numbers are hour, minute and second: 23, 30, 5 comes back as "233005" in
        // the picture's file name below.
        first = PictureEntry("IMG1", QuadrantJpeg(640, 480), 23, 30, 5);
        first.north = 47.5f;
        first.east = 11.25f;
        first.altitude = 700.0f;
        // Day, month and two-digit year: {25, 12, 24} gives 2024-12-25 in the file names.
        first.date = {25, 12, 24};
        second = PictureEntry("<b>&", QuadrantJpeg(200, 100), 23, 31, 0);
        second.date = {25, 12, 24};  // no position
        card.Label("GPSLOGGER");
        // The INIT entry is no picture, so the card has three entries while the status line has to
        // count two pictures.
        card.Add(fixtures::NamedEntry("INIT", "START")).Add(first).Add(second);
        folder = QDir(dir.path()).filePath(QStringLiteral("karte"));
        QDir().mkpath(folder);
        // The first picture was taken at 23:30 UTC on the 25th, in Tyrol:
        // on the 26th there.
        mapDir = QDir(folder).filePath(QStringLiteral("GPSLOGGER 2024-12-26"));
    }
    QString InFolder(const QString& name) const { return QDir(mapDir).filePath(name); }
    // Hidden entries are listed too, so that a stray dot file would fail the comparisons. The
    // order by name makes the lists comparable.
    QStringList Entries(const QString& path) const {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                    QDir::Name);
    }

    CardImageBuilder card;
    FixtureEntry first, second;
    QString folder;
    QString mapDir;
};

TEST_F(MapButtonTest, StandsInFreeSpaceOfTheWindow) {
    TForm1& f = Form();
    const auto* button = qobject_cast<QPushButton*>(f.Button12.widget());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(f.Button12.Visible());
    EXPECT_EQ(button->text(), QStringLiteral("Karte erstellen"));
    // A button narrower than its size hint would cut off its text.
    EXPECT_GE(button->width(), button->sizeHint().width());
    // It covers no other control, shown or hidden.
    EXPECT_EQ(ControlsCoveredBy(f, button).join(u'|').toStdString(), "");
}

TEST_P(MapButtonTest, WritesTheMapOfTheCardAndOpensItsPage) {
    TForm1& f = UseCard(card.Build(), GetParam());
    // The dialog double takes its answer during the click, so the answer has to be queued before
    // it.
    dialogs.answers.push_back(folder);
    UserClick(f.Button12);
    EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
    EXPECT_EQ(dialogs.titles.last(), QStringLiteral("Ordner für die Karte wählen"));
    EXPECT_EQ(dialogs.opened, QStringList{InFolder("index.html")});
    // Named and written as gpscard-cli extract writes them.
    const struct {
        QString name;
        QByteArray bytes;
        // The 640 pixel picture is scaled down to 320, while the 200 pixel one keeps its width:
        // thumbnails are not enlarged.
        int thumbWidth;
    } pictures[] = {{"IMG1_2024-12-25_233005.jpg", *first.content, 320},
                    {"<b>&_2024-12-25_233100.jpg", *second.content, 200}};
    for (const auto& p : pictures) {
        // The whole content is compared, so a picture that was decoded and saved again on its way
        // to the folder would fail here.
        EXPECT_EQ(ReadFile(InFolder("pictures/" + p.name)), p.bytes) << p.name.toStdString();
        const QImage thumb(InFolder("thumbs/" + p.name));
        EXPECT_EQ(thumb.width(), p.thumbWidth) << p.name.toStdString();
    }
    for (const char* file : {"index.html", "data.js", "track.gpx", "page/map.js",
                             "leaflet/leaflet.js", "leaflet/leaflet.markercluster.js"})
        EXPECT_TRUE(QFileInfo(InFolder(file)).size() > 0) << file;
    const QByteArray data = ReadFile(InFolder("data.js"));
    EXPECT_TRUE(data.contains(R"("name":"\u003cb\u003e\u0026")")) << data.constData();
    // 47.5, 11.25 and 700 are exact in a float, so their texts carry no rounding digits.
    EXPECT_TRUE(data.contains(R"("lat":47.5,"lon":11.25,"ele":700)"));
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              QStringLiteral("Karte erstellt: 2 Bilder in ") + QDir::toNativeSeparators(mapDir));
    // The chosen folder holds the map's folder alone.
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("GPSLOGGER 2024-12-26")});
}

INSTANTIATE_TEST_SUITE_P(ImageAndDrive, MapButtonTest, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "image" : "drive"; });

TEST_F(MapButtonTest, CancelledWritesNothing) {
    TForm1& f = UseCard(card.Build(), true);
    // An empty optional stands for a dialog closed without a choice.
    dialogs.answers.push_back(std::nullopt);
    UserClick(f.Button12);
    EXPECT_TRUE(errors.shown.isEmpty());
    EXPECT_TRUE(dialogs.opened.isEmpty());
    // SetUp made this folder, so an empty listing means that nothing was added to it.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// A folder of the user's own, or one the dialog made "/" of, keeps what it
// holds: the map goes into one new folder inside it, "_2" when its name is
// taken.
TEST_F(MapButtonTest, TheChosenFolderGetsOneNewFolderAndNothingElse) {
    // In the first case the map's usual name is taken by an earlier map, so "_2" is expected; in
    // the second the name is free. Both cases hold files whose content is checked again after the
    // click.
    const struct {
        const char* what;
        QStringList holds;
        QString mapFolder;
    } cases[] = {
        {"a folder of photos and an earlier map",
         {"IMG_1.jpg", "index.html", "GPSLOGGER 2024-12-26/x"},
         "GPSLOGGER 2024-12-26_2"},
        {"a folder like /", {"bin/sh", "etc/passwd", "tmp/x", "home/u/y"}, "GPSLOGGER 2024-12-26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir chosen;
        for (const QString& name : c.holds) {
            // The path without its last part is created first: for "home/u/y" that is "home/u",
            // and "y" then becomes a file in it.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen.filePath(name)).path()));
            QFile file(chosen.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        }
        // Only the top level is noted, for the second case bin, etc, home and tmp. The files below
        // are checked by their content further down.
        const QStringList before = Entries(chosen.path());
        TForm1& f = UseCard(card.Build(), true);
        dialogs.answers.push_back(chosen.path());
        UserClick(f.Button12);
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join('|').toStdString();
        QStringList expected = before;
        expected << c.mapFolder;
        // Entries sorts by name, so the appended folder has to move to its sorted place before the
        // lists are compared.
        expected.sort();
        EXPECT_EQ(Entries(chosen.path()), expected);
        for (const QString& name : c.holds) {
            QFile file(chosen.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == "mine")
                << name.toStdString();
        }
        const QString map = QDir(chosen.path()).filePath(c.mapFolder);
        // The dialog double is shared by both rounds and collects the opened pages, so the last
        // one belongs to this round.
        EXPECT_EQ(dialogs.opened.last(), QDir(map).filePath(QStringLiteral("index.html")));
        EXPECT_TRUE(QFileInfo(QDir(map).filePath(QStringLiteral("data.js"))).size() > 0);
    }
}

// The map is made whether or not the browser starts; the status line says
// both, the error box why the browser did not start.
TEST_F(MapButtonTest, ABrowserThatDoesNotStartLeavesTheMapMade) {
    TForm1& f = UseCard(card.Build(), true);
    dialogs.answers.push_back(folder);
    // The reason is given without a full stop: the error box adds one at its end, the status line
    // shows the reason as it is.
    dialogs.openFails = QStringLiteral("der Browser ließ sich nicht starten");
    UserClick(f.Button12);
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(errors.shown[0], QDir::toNativeSeparators(InFolder("index.html")) +
                                   QStringLiteral(" kann nicht im Browser geöffnet werden: der "
                                                  "Browser ließ sich nicht starten."));
    EXPECT_EQ(f.StatusBar1.SimpleText(), QStringLiteral("Karte erstellt: 2 Bilder in ") +
                                             QDir::toNativeSeparators(mapDir) +
                                             QStringLiteral(" - Browser nicht gestartet: der "
                                                            "Browser ließ sich nicht starten"));
    EXPECT_TRUE(QFileInfo(InFolder("index.html")).size() > 0);
}

// The path chosen as the folder is a regular file, so no map folder can be made inside it.
TEST_F(MapButtonTest, AFolderThatCantBeMadeWritesNothing) {
    TForm1& f = UseCard(card.Build(), true);
    WriteFile(QStringLiteral("karte/datei"), "mine");
    dialogs.answers.push_back(QDir(folder).filePath(QStringLiteral("datei")));
    UserClick(f.Button12);
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_TRUE(errors.shown[0].startsWith(QStringLiteral("Ordner ")))
        << errors.shown[0].toStdString();
    // The status line repeats the error text without its last character, the full stop.
    EXPECT_EQ(f.StatusBar1.SimpleText(),
              QStringLiteral("Karte nicht erstellt: ") + errors.shown[0].chopped(1));
    EXPECT_TRUE(dialogs.opened.isEmpty());
    // The file that blocked the folder is still the only entry, so no partly written map was left
    // beside it.
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("datei")});
}

}  // namespace
}  // namespace gpscard::testing
