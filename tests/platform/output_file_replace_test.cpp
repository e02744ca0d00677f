// Replacing a file: what is left of the old bytes is cut off, whatever their
// length, also when the file is dropped without an explicit Close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/core/output_file.h"

namespace gpscard {
namespace {

struct ReplaceCase {
    const char* name;
    qsizetype oldSize;
    qsizetype newSize;
    OutputFile::Replace replace = OutputFile::Replace::InPlace;
};

QByteArray Pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 251);
    return bytes;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class OutputFileReplaceTest : public ::testing::TestWithParam<ReplaceCase> {
protected:
    QString Path() const { return dir_.filePath(QStringLiteral("picture.jpg")); }
    void WriteOld(qsizetype size) {
        QFile old(Path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(Pattern(size, 'a')), size);
    }
    QTemporaryDir dir_;
};

TEST_P(OutputFileReplaceTest, LeavesExactlyTheNewBytes) {
    const ReplaceCase c = GetParam();
    WriteOld(c.oldSize);
    const QByteArray fresh = Pattern(c.newSize, 'k');
    OutputFile file(Path(), c.replace);
    // In pieces, as a picture is copied sector by sector, and one large piece.
    const qsizetype half = fresh.size() / 2;
    for (qsizetype at = 0; at < half; at += 512)
        ASSERT_TRUE(file.Write(fresh.constData() + at,
                               static_cast<size_t>(std::min<qsizetype>(512, half - at))));
    ASSERT_TRUE(file.Write(fresh.constData() + half, static_cast<size_t>(fresh.size() - half)));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(Path()), fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OutputFileReplaceTest,
    ::testing::Values(ReplaceCase{"LongerOld", 900'000, 82'000},
                      ReplaceCase{"ShorterOld", 700, 600'000},
                      ReplaceCase{"SameLength", 4096, 4096}, ReplaceCase{"NothingNew", 5000, 0},
                      ReplaceCase{"NoOldFile", 0, 1300},
                      ReplaceCase{"WholeLongerOld", 900'000, 82'000, OutputFile::Replace::Whole},
                      ReplaceCase{"WholeNothingNew", 5000, 0, OutputFile::Replace::Whole},
                      ReplaceCase{"WholeNoOldFile", 0, 1300, OutputFile::Replace::Whole}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OutputFileReplace, DroppedWithoutCloseStillEndsAtWhatWasWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(Pattern(100, 'a'));
    }
    {
        OutputFile file(path, OutputFile::Replace::InPlace);
        ASSERT_TRUE(file.Write("new", 3));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("new"));
}

// A file replaced whole keeps its old bytes until the new ones are
// complete; dropped without Close, the new bytes are gone and the old stay.
TEST(OutputFileReplace, ByDefaultTheOldFileStaysUntilTheNewOneIsComplete) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karte.img"));
    const QByteArray old = Pattern(10'000, 'a');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const auto others = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("karte.img"));
        return names;
    };
    {
        OutputFile dropped(path);
        ASSERT_TRUE(dropped.Write("verworfen", 9));
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(others(), QStringList());

    OutputFile file(path, OutputFile::Replace::Whole, OutputFile::Sync::Yes);
    ASSERT_TRUE(file.Write("neu", 3));
    EXPECT_EQ(ReadAll(path), old);
    // Meanwhile the bytes sit in a file without a name: nothing shows in
    // the folder, and nothing would stay there if the program died now.
    EXPECT_EQ(others(), QStringList());
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), QByteArray("neu"));
    EXPECT_EQ(others(), QStringList());
}

// A new name is written without a name of its own, so nothing shows in the
// folder until the file is complete; whatever takes the name meanwhile is
// replaced, a link too, without writing through it.
TEST(OutputFileReplace, ANewNameShowsOnlyWhenCompleteAndReplacesWhatTookItMeanwhile) {
    enum class Taken { No, File, Link };
    const struct {
        const char* name;
        Taken taken;
        OutputFile::Sync sync;
    } cases[] = {{"nothing", Taken::No, OutputFile::Sync::No},
                 {"nothing, flushed", Taken::No, OutputFile::Sync::Yes},
                 {"a file", Taken::File, OutputFile::Sync::No},
                 {"a link", Taken::Link, OutputFile::Sync::Yes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bild.jpg"));
        const QString target = dir.filePath(QStringLiteral("ziel.jpg"));
        OutputFile file(path, OutputFile::Replace::Whole, c.sync);
        ASSERT_TRUE(file.Write("neu", 3));
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
        if (c.taken != Taken::No) {
            QFile other(c.taken == Taken::File ? path : target);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("alt") == 3);
        }
        if (c.taken == Taken::Link) {
            ASSERT_TRUE(QFile::link(target, path));
        }
        ASSERT_TRUE(file.Close());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(ReadAll(path), QByteArray("neu"));
        if (c.taken == Taken::Link) {
            EXPECT_EQ(ReadAll(target), QByteArray("alt"));
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left.size(), c.taken == Taken::Link ? 2 : 1) << left.join(' ').toStdString();
    }
}

// The display file is rewritten in place only when that name is its only
// one: a second name for the same file keeps the old bytes.
TEST(OutputFileReplace, InPlaceLeavesAFileWithASecondNameAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Scroll.jpg"));
    const QString other = dir.filePath(QStringLiteral("zweiter.jpg"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
    }
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    OutputFile file(path, OutputFile::Replace::InPlace);
    ASSERT_TRUE(file.Write("neu", 3));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), QByteArray("neu"));
    EXPECT_EQ(ReadAll(other), QByteArray("alt"));
}

}  // namespace
}  // namespace gpscard
