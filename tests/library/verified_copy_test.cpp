// Writing a file that must read back from the disk as it was meant.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "library/verified_copy.h"

namespace gpscard {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(VerifiedCopyTest, WhatStandsUnderTheNameDecides) {
    // Not a multiple of any block size, and over one read chunk.
    QByteArray bytes(5 * 1024 * 1024 + 3, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 % 251);
    const struct {
        const char* name;
        std::optional<QByteArray> before;  // nothing: no file
        VerifiedCopy::Kind kind;
    } cases[] = {
        {"new/folders/a.jpg", std::nullopt, VerifiedCopy::Kind::Written},
        {"same.jpg", bytes, VerifiedCopy::Kind::Adopted},
        {"other.jpg", QByteArray("other"), VerifiedCopy::Kind::Taken},
        {"shorter.jpg", bytes.left(bytes.size() - 1), VerifiedCopy::Kind::Taken},
        {"altered.jpg", QByteArray(bytes).replace(4096 * 300, 1, "?"), VerifiedCopy::Kind::Taken},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.before) Put(path, *c.before);
        const VerifiedCopy copy = WriteVerified(dir.path(), QString::fromLatin1(c.name), bytes);
        EXPECT_EQ(copy.kind, c.kind) << copy.why.toStdString();
        EXPECT_EQ(ReadAll(path), c.before.value_or(bytes));
        EXPECT_EQ(ReadsBackAs(path, bytes), ReadAll(path) == bytes);
    }
}

// A file where a folder of the path should be: nothing can be made.
TEST(VerifiedCopyTest, APathThatCantBeMadeFails) {
    QTemporaryDir dir;
    Put(dir.filePath(QStringLiteral("x")), "a file");
    const VerifiedCopy copy = WriteVerified(dir.path(), QStringLiteral("x/y/a.jpg"), "bytes");
    EXPECT_EQ(copy.kind, VerifiedCopy::Kind::Failed);
    EXPECT_EQ(copy.error, ENOTDIR);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("x"))), QByteArray("a file"));
}

// A link among the library's folders is not written through.
TEST(VerifiedCopyTest, ALinkedFolderIsRefused) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir.filePath(QStringLiteral("2024"))));
    const VerifiedCopy copy = WriteVerified(dir.path(), QStringLiteral("2024/05/a.jpg"), "bytes");
    EXPECT_EQ(copy.kind, VerifiedCopy::Kind::Failed);
    EXPECT_EQ(copy.error, ELOOP);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("05"))));
}

}  // namespace
}  // namespace gpscard
