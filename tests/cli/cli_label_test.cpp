// The card's label reads the same in every output: info (text and JSON),
// the GPX and the KML.
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Writes a one-picture card for each stored label, runs the command line over it four times, and
// holds each output against the same expected text. The table pairs the raw bytes put on the card
// with the UTF-8 text to be shown. The first zero byte ends the label, spaces around what is left
// go, and CP1252 letters become UTF-8. So two spaces, AB, two spaces, a zero byte and CD are shown
// as AB.
TEST(CliLabelTest, EveryOutputShowsTheSameLabel) {
    const struct {
        // The explicit lengths keep the bytes after a zero byte, where a plain literal would end
        // at it.
        QByteArray stored;
        QByteArray shown;  // empty: documents give no name
    } cases[] = {
        {QByteArray("AB\0CD", 5), "AB"},
        {"GPSLOGGER", "GPSLOGGER"},
        {QByteArray("  AB  \0CD", 9), "AB"},
        {QByteArray("\0AB", 3), ""},
        {"Gr\xfc\xdf"
         "e",
         "Gr\xc3\xbc\xc3\x9f"
         "e"},  // CP1252 on the card
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QTemporaryDir dir;
        const FixtureEntry picture{.folder = "BILDER",
                                   .file = "IMG1",
                                   .date = {21, 6, 26},
                                   .north = 48.5f,
                                   .east = 11.25f,
                                   .content = QByteArray(600, 'x')};
        ASSERT_TRUE(CardImageBuilder().Label(c.stored).Add(picture).WriteTo(
            dir.filePath(QStringLiteral("card.img"))));

        const CliRun info = RunCli({"info", "card.img"}, dir.path());
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        // The newline belongs to the check: without it a label with leftover bytes after AB would
        // pass too.
        EXPECT_TRUE(info.out.startsWith("label: " + c.shown + '\n')) << info.out.toStdString();
        const CliRun json = RunCli({"info", "--json", "card.img"}, dir.path());
        // A missing key also reads as an empty string here, so the empty case accepts either form.
        EXPECT_EQ(QJsonDocument::fromJson(json.out).object()["label"].toString().toUtf8(), c.shown);
        const QByteArray name = "<name>" + c.shown + "</name>";
        const CliRun gpx = RunCli({"gpx", "card.img"}, dir.path());
        ASSERT_EQ(gpx.exitCode, 0) << gpx.err.toStdString();
        const CliRun kml = RunCli({"export", "--as", "kml", "card.img"}, dir.path());
        ASSERT_EQ(kml.exitCode, 0) << kml.err.toStdString();
        // The name is looked for only as the first child of metadata or Document, so a name
        // element elsewhere in the output doesn't count.
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(gpx.out.contains("<metadata>\n    <name>")) << gpx.out.toStdString();
            EXPECT_FALSE(kml.out.contains("<Document>\n    <name>")) << kml.out.toStdString();
        } else {
            EXPECT_TRUE(gpx.out.contains("<metadata>\n    " + name)) << gpx.out.toStdString();
            EXPECT_TRUE(kml.out.contains("<Document>\n    " + name)) << kml.out.toStdString();
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
