// The ZIP as unzip reads it: deflated entries of many blocks (text that
// packs well and bytes that don't), stored ones, names in UTF-8, each
// entry's bytes given back as they went in.
#include "documents/zip_writer.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include "geo/geo_tools.h"

namespace gpscard::testing {
namespace {

// Packs five entries into a ZIP in memory, writes it to a temporary file and has unzip test, list
// and extract it. The entries cover both ways of adding a file, each also with no bytes at all. A
// deflated entry is opened, fed in pieces and closed before the next one starts, while a stored
// one is handed over whole. The test is skipped when unzip is missing.
TEST(ZipWriterTest, UnzipGivesBackEveryEntry) {
    if (const QString missing = MissingTool({"unzip"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (./test.sh installs it)";
    QByteArray text;
    for (int i = 0; i < 40000; ++i) text += "line " + QByteArray::number(i) + " of the text\n";
    QByteArray noise(3 << 20, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (char& c : noise) c = static_cast<char>(random.bounded(256));
    const struct {
        QString name;
        QByteArray bytes;
        bool deflated;
    } entries[] = {
        {QStringLiteral("doc.kml"), text, true},
        {QStringLiteral("noise.bin"), noise, true},
        {QStringLiteral("empty.txt"), {}, true},
        {QStringLiteral("files/Bäume.jpg"), noise.left(100000), false},
        {QStringLiteral("files/none.jpg"), {}, false},
    };
    QByteArray archive;
    DocumentOut out([&](const char* data, size_t size) {
        archive.append(data, static_cast<qsizetype>(size));
        return true;
    });
    ZipWriter zip(out, QDateTime(QDate(2026, 6, 21), QTime(7, 41, 2), QTimeZone::utc()));
    for (const auto& e : entries) {
        if (!e.deflated) {
            zip.AddStored(e.name, e.bytes);
            continue;
        }
        // The pieces grow as 1, 4, 13, 40 and so on, the last cut to what is left. For the empty
        // entry the loop body does not run, so the entry is begun and ended without a write.
        zip.BeginDeflated(e.name);
        // In pieces of several sizes, as a document hands them over.
        for (qsizetype at = 0, piece = 1; at < e.bytes.size(); at += piece, piece = piece * 3 + 1)
            zip.Write(e.bytes.constData() + at,
                      static_cast<size_t>(std::min(piece, e.bytes.size() - at)));
        zip.EndDeflated();
    }
    // The ZIP is finished first, since it still writes to the output; finishing the output then
    // hands on the rest.
    ASSERT_TRUE(zip.Finish());
    ASSERT_TRUE(out.Finish());
    // The limit is 227222 + 3460300 + 100000 = 3787522 bytes. The contents unpacked come to
    // 4154618, so text that was not compressed would fail, while noise may grow by up to a tenth.
    EXPECT_LT(archive.size(), text.size() / 4 + noise.size() * 11 / 10 + 100000);

    QTemporaryDir dir;
    const QString path = dir.filePath("test.zip");
    ASSERT_TRUE(WriteFile(path, archive));
    // unzip -t unpacks each entry and compares its checksum without writing files.
    const ToolRun test = RunTool("unzip", {"-t", path});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString() << test.err.toStdString();
    const ToolRun listing = RunTool("unzip", {"-Z1", path});
    QStringList names;
    for (const auto& e : entries) names << e.name;
    EXPECT_EQ(QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts), names);
    for (const auto& e : entries) {
        const ToolRun piped = RunTool("unzip", {"-p", path, e.name});
        EXPECT_EQ(piped.exitCode, 0) << e.name.toStdString();
        // Compared as a plain condition so that a failure prints the two sizes and not megabytes
        // of bytes.
        EXPECT_TRUE(piped.out == e.bytes)
            << e.name.toStdString() << ": " << piped.out.size() << " bytes for " << e.bytes.size();
    }
    const ToolRun verbose = RunTool("unzip", {"-Z", "-l", path, "doc.kml"});
    EXPECT_TRUE(verbose.out.contains("26-Jun-21 07:41")) << verbose.out.toStdString();
}

}  // namespace
}  // namespace gpscard::testing
