// The command line as a user meets it: help, version, usage errors, and a
// program that needs no display and no widgets.
#include <gtest/gtest.h>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include "cli/cli_runner.h"
#include "cli/command_table.h"

namespace gpscard::testing {
namespace {

// The names come from the command table linked into this test while the help text comes from
// running the program, so a command in the table that the program's help leaves out fails here.
TEST(CliUsageTest, EveryCommandHasHelpOnStdout) {
    QStringList names;
    for (const cli::Command& command : cli::Commands()) names << command.name;
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(names.isEmpty());
    const CliRun program = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(program.exitCode, 0);
    EXPECT_TRUE(program.out.startsWith("Usage: gpscard-cli [global options] COMMAND"));
    EXPECT_TRUE(program.err.isEmpty()) << program.err.toStdString();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The line break and two blanks before the name and the blank after it tie the match to
        // the start of a row in the command list. A name that only occurs inside a sentence, or as
        // the start of a longer name, does not count.
        EXPECT_TRUE(program.out.contains("\n  " + name.toUtf8() + ' '));
        const CliRun run = RunCli({name, QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith("Usage: gpscard-cli " + name.toUtf8()));
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

// The usage lines of a command's help, as the program prints them, name
// every option the command takes, so none can be left out of them.
TEST(CliUsageTest, UsageLinesNameEveryOptionOfTheTable) {
    for (const cli::Command& command : cli::Commands()) {
        SCOPED_TRACE(command.name.toStdString());
        const CliRun run = RunCli({command.name, QStringLiteral("--help")});
        ASSERT_EQ(run.exitCode, 0);
        // The usage part ends where the description begins. Only its first 20 characters are
        // searched for, so a description that the help wraps further on is still found.
        const QByteArray usage =
            run.out.left(run.out.indexOf("\n" + command.description.left(20).toUtf8()));
        ASSERT_TRUE(usage.startsWith("Usage: gpscard-cli " + command.name.toUtf8()));
        // At most 79 bytes a line, so that the usage fits a terminal of 80 columns without
        // wrapping.
        for (const QByteArray& line : usage.split('\n'))
            EXPECT_LT(line.size(), 80) << line.constData();
        // Joins wrapped usage lines and splits them into whole words: "[-C DIR] [--force]" gives
        // "-C", "DIR" and "--force", with empty words where the brackets stood. Comparing whole
        // words keeps a longer option from standing in for a shorter one that begins the same way.
        const QList<QByteArray> words =
            usage.simplified().replace('[', ' ').replace(']', ' ').split(' ');
        for (const cli::OptionSpec& option : command.options) {
            const QByteArray longName = "--" + option.longName.toUtf8();
            const QByteArray shortName =
                option.shortName.isNull() ? QByteArray() : "-" + QString(option.shortName).toUtf8();
            // Either form is enough. The test for an empty short name is needed because the word
            // list can hold empty words, which would otherwise match every option that has no
            // short form.
            EXPECT_TRUE(words.contains(longName) ||
                        (!shortName.isEmpty() && words.contains(shortName)))
                << longName.constData() << " missing from " << usage.constData();
        }
    }
}

TEST(CliUsageTest, VersionOnStdout) {
    const CliRun run = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    // The line break after the version makes the match exact: a longer version that merely begins
    // with this one fails.
    EXPECT_TRUE(run.out.startsWith("gpscard-cli " GPSCARD_VERSION "\n"));
}

TEST(CliUsageTest, UsageErrorsExitTwoWithNothingOnStdout) {
    // Each text is compared as a prefix of stderr. Those ending in a line break fix the whole
    // first line; the shorter ones fix just its beginning, as with "--tz takes system", whose full
    // wording one case already covers.
    const struct {
        QStringList args;
        QByteArray firstLine;
    } cases[] = {
        {{}, "gpscard-cli: no command given\n"},
        {{"frobnicate"}, "gpscard-cli: unknown command 'frobnicate'\n"},
        {{"devices", "--bogus"}, "gpscard-cli: unknown option '--bogus' for 'devices'\n"},
        {{"devices", "/dev/sdb"}, "gpscard-cli: 'devices' takes no SOURCE, but got '/dev/sdb'\n"},
        {{"--auto", "devices"}, "gpscard-cli: 'devices' takes no --auto\n"},
        {{"extract", "--geotag", "--tz", "Mars/Olympus", "card.img"},
         "gpscard-cli: --tz takes system, UTC, a name of the system's zone list (Europe/Berlin, "
         "Etc/UTC, US/Eastern ...) or an offset from -12:00 to +14:00 (+HH:MM); got "
         "'Mars/Olympus'\n"},
        {{"extract", "--geotag", "--tz", "+14:01", "card.img"}, "gpscard-cli: --tz takes system"},
        // POSIX rules the time library would take as zones.
        {{"extract", "--geotag", "--tz", "bogus", "card.img"}, "gpscard-cli: --tz takes system"},
        {{"map", "--tz", "AAA-20", "-C", "m", "card.img"}, "gpscard-cli: --tz takes system"},
        {{"tag", "--card", "card.img", "--tz", "<+0530>-5:30", "."},
         "gpscard-cli: --tz takes system"},
        {{"extract", "--name", "{zone}", "--tz", "CET-1CEST,M3.5.0,M10.5.0/3", "card.img"},
         "gpscard-cli: --tz takes system"},
        {{"export", "--as", "shp", "card.img"},
         "gpscard-cli: --as takes kml, kmz, geojson or csv; got 'shp'\n"},
        {{"gpx", "--name", "{nope}", "card.img"}, "gpscard-cli: "},
        {{"map", "-C", "m", "--tiles", "https://a.example/{z}/{x}/{y}.png", "--tiles",
          "https://b.example/tile.png B", "card.img"},
         "gpscard-cli: --tiles takes \"none\" or a URL template with {z}, {x} and {y}, then its "
         "attribution; got 'https://b.example/tile.png B'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = RunCli(c.args);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2);
        // Whatever reads stdout through a pipe must not take an error message for data.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.firstLine)) << run.err.toStdString();
    }
}

// The machine's own drives: whatever they are, each is one row of five
// fields, and --json gives one object per row with the same facts. Loop
// devices that other tests attach and detach meanwhile may differ between
// the two runs; every other drive must be in both.
TEST(CliUsageTest, DevicesListsEveryDriveOnce) {
    const CliRun tsv = RunCli({QStringLiteral("devices")});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err.toStdString();
    // Output that ends in a line break splits into its rows plus one empty piece, so the check for
    // an empty last piece also proves that the last row is complete.
    QList<QByteArray> rows = tsv.out.split('\n');
    ASSERT_TRUE(rows.last().isEmpty());
    rows.removeLast();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), "path\tsize\tmodel\tremovable\tcard");
    rows.removeFirst();
    const CliRun json = RunCli({QStringLiteral("devices"), QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    QList<QByteArray> lines = json.out.split('\n');
    ASSERT_TRUE(lines.last().isEmpty());
    lines.removeLast();
    QHash<QByteArray, QJsonObject> objects;
    for (const QByteArray& line : lines) {
        // A line that is no JSON object gives an empty object under an empty path, which the last
        // loop of this test reports as being only in --json.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QByteArray path = object[QStringLiteral("path")].toString().toUtf8();
        // Checked before the insert, which would silently replace the earlier object of the same
        // path.
        EXPECT_FALSE(objects.contains(path)) << path.toStdString();
        objects.insert(path, object);
    }
    const auto comesAndGoes = [](const QByteArray& path) { return path.startsWith("/dev/loop"); };
    QSet<QByteArray> listed;
    for (const QByteArray& row : rows) {
        const QList<QByteArray> fields = row.split('\t');
        // This must stop the test rather than just record a failure, since the fields are indexed
        // up to 4 below.
        ASSERT_EQ(fields.size(), 5) << row.toStdString();
        EXPECT_TRUE(fields[0].startsWith("/dev/"));
        EXPECT_FALSE(listed.contains(fields[0])) << fields[0].toStdString();
        listed.insert(fields[0]);
        // Only a drive that can hold a card is read.
        if (fields[3] == "no") {
            EXPECT_EQ(fields[4], "no");
        }
        const auto object = objects.constFind(fields[0]);
        if (object == objects.constEnd()) {
            EXPECT_TRUE(comesAndGoes(fields[0])) << fields[0].toStdString() << " not in --json";
            continue;
        }
        EXPECT_EQ((*object)[QStringLiteral("removable")].toBool() ? "yes" : "no", fields[3]);
        const QJsonValue card = (*object)[QStringLiteral("card")];
        // The card has three states: true is "yes", false is "no" and null is "no access". An
        // absent key is undefined, neither bool nor null, and fails here.
        EXPECT_TRUE(card.isBool() || card.isNull());
        EXPECT_EQ(card.isNull() ? "no access" : card.toBool() ? "yes" : "no", fields[4]);
        // An absent or wrongly typed value reads as false through toBool() and would pass for "no"
        // above, so the type is checked as well.
        EXPECT_TRUE((*object)[QStringLiteral("removable")].isBool());
    }
    // The loop above finds rows without an object; this one finds objects without a row.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        if (!listed.contains(it.key())) {
            EXPECT_TRUE(comesAndGoes(it.key())) << it.key().toStdString() << " only in --json";
        }
    }
}

// The program must start where there is no desktop at all: it links no
// widgets and no GUI platform plugin is ever looked for.
TEST(CliUsageTest, LinksNoWidgets) {
    QProcess readelf;
    // The dynamic section names the libraries the program itself links, not those that its
    // libraries pull in.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), CliProgram()});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    // Finding Qt Core first shows that readelf really listed the libraries; with empty output the
    // check for widgets would pass for nothing.
    ASSERT_TRUE(dynamic.contains("libQt6Core.so")) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains("libQt6Widgets.so")) << dynamic.toStdString();
}

}  // namespace
}  // namespace gpscard::testing
