// Sidecars that a photo manager wrote keep what it wrote, and pictures
// extracted before get their tags with `tag`; read back with exiftool and
// exiv2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli/cli_runner.h"
#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

const QString kCard = QStringLiteral(GPSCARD_DEMO_CARD_IMAGE);
const QString kPicture = QStringLiteral("IMG0001_2026-06-21_074101.jpg");
const QString kSidecar = kPicture + QStringLiteral(".xmp");

// As digiKam or darktable leave one: keywords, a rating, a colour label, a
// hierarchy of tags, and a position and height of an earlier tagging.
const QByteArray kManagersSidecar =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\"\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
    "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "    xmlns:digiKam=\"http://www.digikam.org/ns/1.0/\"\n"
    "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
    "    xmp:Rating=\"4\" xmp:Label=\"Red\"\n"
    "    exif:GPSLatitude=\"10,0.000000S\" exif:GPSAltitude=\"99999/100\">\n"
    "   <dc:subject><rdf:Bag><rdf:li>Berge</rdf:li><rdf:li>Urlaub 2026</rdf:li>"
    "</rdf:Bag></dc:subject>\n"
    "   <digiKam:TagsList><rdf:Seq><rdf:li>Orte/Alpen</rdf:li></rdf:Seq></digiKam:TagsList>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>\n";

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first `bytes` bytes alone, for files far too large to read whole.
QByteArray ReadHead(const QString& path, qint64 bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QJsonObject ExiftoolTags(const QString& path) {
    const ToolRun run =
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-json"), path});
    return QJsonDocument::fromJson(run.out).array().at(0).toObject();
}

class CliSidecarTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = MissingTool({"exiftool", "exiv2"}); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
        ASSERT_TRUE(dir.isValid());
        // The sidecar this program writes where none stands, for comparison.
        const CliRun fresh =
            RunCli({"extract", "--range", "2", "--sidecar", "-C", "fresh", kCard}, dir.path());
        ASSERT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();
        ours = ExiftoolTags(dir.filePath(QStringLiteral("fresh/") + kSidecar));
        ASSERT_TRUE(ours.contains(QStringLiteral("GPSLatitude")));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QJsonObject ours;
};

// Both ways of writing a sidecar beside a picture keep a photo manager's
// properties and put in ours, with --force; without it the sidecar stays.
TEST_F(CliSidecarTest, AnExistingSidecarKeepsWhatAPhotoManagerWrote) {
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"extract", {"extract", "--range", "2", "--sidecar", "-C", "pics", kCard}},
        {"tag", {"tag", "--card", kCard, "--sidecar", "pics"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Path(QStringLiteral("pics"))).removeRecursively();
        ASSERT_EQ(RunCli({"extract", "--range", "2", "-C", "pics", kCard}, dir.path()).exitCode, 0);
        const QString sidecar = Path(QStringLiteral("pics/") + kSidecar);
        ASSERT_TRUE(WriteBytes(sidecar, kManagersSidecar));

        // extract comes to the sidecar only for a picture it writes.
        if (QByteArray(c.name) == "extract")
            QFile::remove(Path(QStringLiteral("pics/") + kPicture));
        const CliRun left = RunCli(c.args, dir.path());
        EXPECT_EQ(left.exitCode, 3) << left.err.toStdString();
        EXPECT_TRUE(left.err.contains("not_written: pics/" + kSidecar.toUtf8() + " exists"))
            << left.err.toStdString();
        EXPECT_EQ(ReadBytes(sidecar), kManagersSidecar);

        const CliRun merged = RunCli(c.args + QStringList{QStringLiteral("--force")}, dir.path());
        EXPECT_EQ(merged.exitCode, 0) << merged.err.toStdString();
        EXPECT_TRUE(merged.out.contains("pics/" + kSidecar.toUtf8() + "\n"));

        const QJsonObject tags = ExiftoolTags(sidecar);
        EXPECT_EQ(tags["Rating"].toInt(), 4);
        EXPECT_EQ(tags["Label"].toString(), QStringLiteral("Red"));
        EXPECT_EQ(tags["Subject"].toArray(),
                  (QJsonArray{QStringLiteral("Berge"), QStringLiteral("Urlaub 2026")}));
        EXPECT_EQ(tags["TagsList"].toString(), QStringLiteral("Orte/Alpen"));
        for (const char* key : {"GPSLatitude", "GPSLongitude", "GPSAltitude", "GPSAltitudeRef",
                                "GPSDateTime", "GPSMapDatum", "DateTimeOriginal"})
            EXPECT_EQ(tags[key], ours[key]) << key;

        const ToolRun exiv2 = RunTool(QStringLiteral("exiv2"), {QStringLiteral("-px"), sidecar});
        const QString text = QString::fromUtf8(exiv2.out).simplified();
        for (const char* line : {"Xmp.xmp.Rating XmpText 1 4", "Xmp.xmp.Label XmpText 3 Red",
                                 "Xmp.dc.subject XmpBag 2 Berge, Urlaub 2026",
                                 "Xmp.digiKam.TagsList XmpSeq 1 Orte/Alpen"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n"
                                                                  << exiv2.out.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Xmp.exif.GPSLatitude ")), 1);
    }
}

// A file under the sidecar's name that exiv2 can't read as XMP is left as
// it is, even with --force.
TEST_F(CliSidecarTest, ASidecarThatIsNoXmpIsLeftAsItIs) {
    ASSERT_EQ(RunCli({"extract", "--range", "2", "-C", "pics", kCard}, dir.path()).exitCode, 0);
    const QString sidecar = Path(QStringLiteral("pics/") + kSidecar);
    const QByteArray notes = "my notes on this picture, not XMP <at all\n";
    ASSERT_TRUE(WriteBytes(sidecar, notes));
    const CliRun run = RunCli({"tag", "--card", kCard, "--sidecar", "--force", "pics"}, dir.path());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("not_written: pics/" + kSidecar.toUtf8() +
                                 ": the sidecar is no XMP that exiv2 reads; left as it is"))
        << run.err.toStdString();
    EXPECT_EQ(ReadBytes(sidecar), notes);
}

// An existing sidecar is merged up to a size no real one comes near; a
// larger one (a sparse file of gigabytes too) is never read, and is left as
// it is with a problem line.
TEST_F(CliSidecarTest, ASidecarOverTheSizeLimitIsLeftAsItIs) {
    constexpr int64_t kLimit = 4 * 1024 * 1024;
    const struct {
        const char* name;
        QStringList args;
    } commands[] = {
        {"extract", {"extract", "--range", "2", "--sidecar", "--force", "-C", "pics", kCard}},
        {"tag", {"tag", "--card", kCard, "--sidecar", "--force", "pics"}},
    };
    const struct {
        const char* what;
        int64_t bytes;  // the manager's sidecar, padded with blanks or made sparse to this
        bool merged;
    } sizes[] = {
        {"at the limit", kLimit, true},
        {"one byte over", kLimit + 1, false},
        {"3 GiB, sparse", int64_t{3} << 30, false},
    };
    for (const auto& command : commands) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(command.name) + ", " + size.what);
            QDir(Path(QStringLiteral("pics"))).removeRecursively();
            ASSERT_EQ(RunCli({"extract", "--range", "2", "-C", "pics", kCard}, dir.path()).exitCode,
                      0);
            const QString sidecar = Path(QStringLiteral("pics/") + kSidecar);
            QByteArray content = kManagersSidecar;
            if (size.bytes < (int64_t{1} << 30))
                content += QByteArray(size.bytes - content.size(), ' ');
            ASSERT_TRUE(WriteBytes(sidecar, content));
            if (size.bytes >= (int64_t{1} << 30)) {
                ASSERT_TRUE(QFile::resize(sidecar, size.bytes));
            }
            const QByteArray before = ReadHead(sidecar, content.size());

            const CliRun run = RunCli(command.args, dir.path());
            if (size.merged) {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                EXPECT_EQ(ExiftoolTags(sidecar)["GPSLatitude"], ours["GPSLatitude"]);
                EXPECT_EQ(ExiftoolTags(sidecar)["Rating"].toInt(), 4);
                continue;
            }
            EXPECT_EQ(run.exitCode, 3);
            EXPECT_TRUE(run.err.contains(
                QStringLiteral(": too_large: pics/%1: the sidecar holds %2 bytes, more than the 4 "
                               "MiB a sidecar is merged in; left as it is")
                    .arg(kSidecar)
                    .arg(size.bytes)
                    .toUtf8()))
                << run.err.toStdString();
            EXPECT_EQ(QFileInfo(sidecar).size(), size.bytes);
            EXPECT_EQ(ReadHead(sidecar, content.size()), before);
        }
    }
}

// What tag replaces, and a sidecar extract merges into, keeps its mode, a
// read-only picture staying read-only, and (where the program may give it:
// as root) its owner and group.
TEST_F(CliSidecarTest, WhatIsReplacedKeepsItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        QStringList args;
        QString file;  // below pics/
    } replaced[] = {
        {"picture", {"tag", "--card", kCard, "--geotag", "pics"}, kPicture},
        {"sidecar", {"tag", "--card", kCard, "--sidecar", "--force", "pics"}, kSidecar},
        {"sidecar by extract",
         {"extract", "--range", "2", "--sidecar", "--force", "-C", "pics", kCard},
         kSidecar},
    };
    const mode_t modes[] = {0444, 0400, 0640, 0755, 0600};
    for (const auto& r : replaced) {
        for (const mode_t mode : modes) {
            SCOPED_TRACE(std::string(r.what) + " " + std::to_string(mode));
            QDir(Path(QStringLiteral("pics"))).removeRecursively();
            ASSERT_EQ(RunCli({"extract", "--range", "2", "-C", "pics", kCard}, dir.path()).exitCode,
                      0);
            const QByteArray path = QFile::encodeName(Path(QStringLiteral("pics/") + r.file));
            if (r.file == kSidecar) {
                ASSERT_TRUE(WriteBytes(QString::fromUtf8(path), kManagersSidecar));
            }
            const QByteArray before = ReadBytes(QString::fromUtf8(path));
            ASSERT_EQ(::chmod(path.constData(), mode), 0);
            if (root) {
                ASSERT_EQ(::chown(path.constData(), 4321, 4322), 0);
            }
            struct stat was {};
            ASSERT_EQ(::stat(path.constData(), &was), 0);

            const CliRun run = RunCli(r.args, dir.path());
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            struct stat now {};
            ASSERT_EQ(::stat(path.constData(), &now), 0);
            EXPECT_NE(now.st_ino, was.st_ino);  // replaced, not written over
            EXPECT_NE(ReadBytes(QString::fromUtf8(path)), before);
            EXPECT_EQ(now.st_mode & 07777, mode);
            EXPECT_EQ(now.st_uid, was.st_uid);
            EXPECT_EQ(now.st_gid, was.st_gid);
        }
    }
}

// tag finds pictures extracted before by their names, in a folder or as
// files given, and tags them as extract --geotag would have.
TEST_F(CliSidecarTest, TagGivesPicturesExtractedBeforeTheTagsOfExtract) {
    ASSERT_EQ(RunCli({"extract", "--range", "2-6", "-C", "plain", kCard}, dir.path()).exitCode, 0);
    ASSERT_EQ(RunCli({"extract", "--range", "2-6", "--geotag", "--sidecar", "-C", "tagged", kCard},
                     dir.path())
                  .exitCode,
              0);
    const QStringList names = QDir(Path(QStringLiteral("plain"))).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 5);

    const CliRun run =
        RunCli({"tag", "--card", kCard, "--geotag", "--sidecar", "plain"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 10);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("plain/") + name)),
                  ReadBytes(Path(QStringLiteral("tagged/") + name)));
        EXPECT_EQ(ReadBytes(Path(QStringLiteral("plain/") + name + QStringLiteral(".xmp"))),
                  ReadBytes(Path(QStringLiteral("tagged/") + name + QStringLiteral(".xmp"))));
    }

    // Files given: the one named as a picture of the card is tagged, the
    // other is told and left.
    ASSERT_TRUE(WriteBytes(Path(QStringLiteral("other.jpg")), "not from the card"));
    ASSERT_EQ(RunCli({"extract", "--range", "2", "-C", "one", kCard}, dir.path()).exitCode, 0);
    const CliRun files = RunCli(
        {"tag", "--card", kCard, QStringLiteral("one/") + kPicture, "other.jpg"}, dir.path());
    EXPECT_EQ(files.exitCode, 3);
    EXPECT_EQ(files.out, "one/" + kPicture.toUtf8() + "\n");
    EXPECT_TRUE(files.err.contains("not_matched: other.jpg: no picture of the card is named so"))
        << files.err.toStdString();
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("one/") + kPicture)),
              ReadBytes(Path(QStringLiteral("tagged/") + kPicture)));
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("other.jpg"))), QByteArray("not from the card"));
}

}  // namespace
}  // namespace gpscard::testing
