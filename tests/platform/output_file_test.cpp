#include "platform/core/output_file.h"

#include "platform/core/platform_error.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace gpscard {
namespace {

// A text file as the commands write their memos: the lines with CR LF.
void WriteLines(const QString& path, const QByteArrayList& lines) {
    WriteTextBytes(path, JoinLinesCrLf(lines));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

class OutputFileTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

TEST_F(OutputFileTest, EveryLineEndsWithCrLf) {
    const QString path = PathOf("list.txt");
    WriteLines(path, {"Kopf", "",
                      "Gr\xF6\xDF"
                      "e 5\xB0"});
    EXPECT_EQ(ReadAll(path), QByteArray("Kopf\r\n\r\nGr\xF6\xDF"
                                        "e 5\xB0\r\n"));
}

TEST_F(OutputFileTest, NoLinesGiveAnEmptyFileThatReplacesTheOldOne) {
    const QString path = PathOf("empty.txt");
    WriteLines(path, {"older and longer content"});
    WriteLines(path, {});
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadAll(path), QByteArray());
}

TEST_F(OutputFileTest, JoinLinesMatchesTheFile) {
    EXPECT_EQ(JoinLinesCrLf({}), QByteArray());
    EXPECT_EQ(JoinLinesCrLf({"a", "b"}), QByteArray("a\r\nb\r\n"));
}

TEST_F(OutputFileTest, AFileInAMissingFolderRaisesTheCreateError) {
    const QString path = PathOf("no-such-folder/a.txt");
    try {
        WriteLines(path, {"x"});
        ADD_FAILURE() << "created";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Datei ") + path + QStringLiteral(" kann nicht erstellt werden"));
    }
    try {
        OutputFile file{QString()};
        ADD_FAILURE() << "created a file without a name";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Datei  kann nicht erstellt werden"));
    }
}

TEST_F(OutputFileTest, AWriteErrorSurfacesAndLeavesTheOldFile) {
    const QString path = PathOf("list.txt");
    WriteLines(path, {"alt"});
    {
        const testing::FileSizeLimit disk(4);
        OutputFile file(path);
        EXPECT_TRUE(file.Write("buffered", 8));  // nothing reached the disk yet
        EXPECT_FALSE(file.Close());
        try {
            WriteLines(path, {"x", "y"});
            ADD_FAILURE() << "written";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Datei ") + path +
                                       QStringLiteral(" kann nicht geschrieben werden"));
        }
    }
    EXPECT_EQ(ReadAll(path), QByteArray("alt\r\n"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"list.txt"});
}

TEST_F(OutputFileTest, ANewFileHasMode0666LessTheUmask) {
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
        const mode_t previous = ::umask(mask);
        const QString path = PathOf("maske.txt");
        WriteLines(path, {"x"});
        ::umask(previous);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(OutputFileTest, SmallAndLargeWritesLandInOrder) {
    // Small pieces fill the buffer several times; a piece larger than the
    // buffer goes past it. Both must come out in order.
    QByteArray expected;
    const QString path = PathOf("sectors.img");
    {
        OutputFile file(path);
        for (int i = 0; i < 1500; ++i) {
            const QByteArray sector(512, static_cast<char>(i * 13));
            ASSERT_TRUE(file.Write(sector.constData(), sector.size()));
            expected += sector;
        }
        QByteArray big(700 * 1024, '\0');
        for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
        ASSERT_TRUE(file.Write(big.constData(), big.size()));
        expected += big;
        ASSERT_TRUE(file.Write("tail", 4));
        expected += "tail";
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadAll(path), expected);
}

}  // namespace
}  // namespace gpscard
