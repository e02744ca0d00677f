#include "platform/core/output_file.h"

#include "platform/core/platform_error.h"
#include "support/file_size_limit.h"
#include "support/text_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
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
    // The marker keeps a file that can't be opened apart from an empty one, which matters where a
    // test expects no bytes at all.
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
    // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would
    // be read as one escape. The bytes F6, DF and B0 are not valid UTF-8 here and must reach the
    // file unchanged.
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

// Never: a name that exists is refused at once, and one another process
// takes while the file is written stays as that process made it; nothing
// of the refused file is left in the folder.
TEST_F(OutputFileTest, NeverReplacesANameTakenBeforeOrMeanwhile) {
    const QString path = PathOf("picture.jpg");
    {
        OutputFile file(path, OutputFile::Replace::Never);
        ASSERT_TRUE(file.Write("mine", 4));
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("theirs");
        other.close();
        EXPECT_FALSE(file.Close());
        EXPECT_TRUE(file.NameTaken());
    }
    EXPECT_EQ(ReadAll(path), QByteArray("theirs"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    errno = 0;
    EXPECT_THROW(OutputFile(path, OutputFile::Replace::Never), PlatformError);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadAll(path), QByteArray("theirs"));
    // A free name is taken as by Whole.
    const QString fresh = PathOf("fresh.jpg");
    OutputFile file(fresh, OutputFile::Replace::Never);
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.NameTaken());
    EXPECT_EQ(ReadAll(fresh), QByteArray("new"));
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
        // Braces are needed: with round brackets around QString() this line would declare a
        // function and create nothing.
        OutputFile file{QString()};
        ADD_FAILURE() << "created a file without a name";
    } catch (const PlatformError& e) {
        // Two spaces stand between the words because the empty name is still put into the text.
        EXPECT_EQ(e.message(), QStringLiteral("Datei  kann nicht erstellt werden"));
    }
}

TEST_F(OutputFileTest, AWriteErrorSurfacesAndLeavesTheOldFile) {
    const QString path = PathOf("list.txt");
    WriteLines(path, {"alt"});
    {
        // Both attempts exceed four bytes: "buffered" has 8, and "x" and "y" with their line ends
        // have 6. The limit is declared before the file, so it outlives it, and the block ends
        // before the old content is checked.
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
    // Hidden entries are listed too, so a leftover temporary file would show up beside list.txt.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"list.txt"});
}

TEST_F(OutputFileTest, ANewFileHasMode0666LessTheUmask) {
    // The masks give 0644, 0666 and 0600. From the second pass on maske.txt already exists with
    // another mode, so the check also shows that the old file's mode is not carried over.
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
        // The umask belongs to the whole process, so it is put back before an assertion can leave
        // the test.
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
    // Sector-sized pieces fill the buffer several times; large pieces go
    // straight to the file, with the buffer empty, partly filled or too full
    // to take them. All must come out in order. An empty piece may come
    // without a place (an empty picture's bytes), into an empty buffer or a
    // used one.
    const qsizetype pieces[] = {100 * 1024, 512, 512,        100 * 1024, 200 * 1024,
                                700 * 1024, 4,   100 * 1024, 64 * 1024};
    QByteArray expected;
    const QString path = PathOf("sectors.img");
    {
        OutputFile file(path);
        ASSERT_TRUE(file.Write(nullptr, 0));
        int seed = 0;
        for (const qsizetype size : pieces) {
            ASSERT_TRUE(file.Write(nullptr, 0));
            // Each 512 entry stands for 750 writes, 384,000 bytes in all; the other sizes are
            // written once.
            for (int repeat = 0; repeat < (size == 512 ? 750 : 1); ++repeat, ++seed) {
                QByteArray piece(size, Qt::Uninitialized);
                // The seed grows with each piece, so neighbouring pieces start with different
                // bytes and a swap would show in the comparison.
                for (qsizetype i = 0; i < size; ++i) piece[i] = static_cast<char>(i % 251 + seed);
                ASSERT_TRUE(file.Write(piece.constData(), static_cast<size_t>(piece.size())));
                expected += piece;
            }
        }
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(OutputFileTest, BytesOfAMappingThatCanNoLongerBeReadAreTakenBack) {
    // The mapped file is cut short under the mapping: the write of its bytes
    // is taken back whole, and the file goes on from where it was.
    const QString source = PathOf("source.img");
    const QByteArray bytes(3 * 4096, 'm');
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const QString path = PathOf("picture.jpg");
    {
        OutputFile file(path);
        ASSERT_TRUE(file.Write("head", 4));
        EXPECT_TRUE(file.WriteMapped(mapped, bytes.size()));
        // The mapping keeps its three pages while the file keeps one. With 4096-byte pages the
        // first is still readable and touching the second raises SIGBUS, so the failure can come
        // after part of the range was read.
        ASSERT_EQ(::ftruncate(fd, 4096), 0);
        EXPECT_FALSE(file.WriteMapped(mapped, bytes.size()));
        ASSERT_TRUE(file.Write("tail", 4));
        EXPECT_TRUE(file.Close());
    }
    // The mapped bytes appear once, from the first call: 4 + 12288 + 4 bytes. Anything kept from
    // the failed call would stand before "tail".
    EXPECT_EQ(ReadAll(path), "head" + bytes + "tail");
    ::munmap(mapped, bytes.size());
    ::close(fd);
}

}  // namespace
}  // namespace gpscard
