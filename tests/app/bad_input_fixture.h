#pragma once

// A form test in a folder of its own ("work", inside the test's temporary
// folder), so that a test can tell whether anything was written outside the
// current directory, and whether the card file changed.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <optional>
#include <vector>

#include "fixtures/card_image_builder.h"
#include "support/form_fixture.h"

namespace gpscard::testing {

struct ExpectedFile {
    QString name;
    std::optional<QByteArray> bytes;  // nothing: any content
};

class BadInputTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("work"));
        work = dir.filePath("work");
        ASSERT_TRUE(QDir::setCurrent(work));
    }

    // Writes the card into the work folder and loads it with "Image laden";
    // the dialog leaves the current directory where it was.
    TForm1& LoadCard(const QByteArray& bytes) {
        card = bytes;
        cardPath = QDir(work).filePath("card.img");
        QFile file(cardPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        LoadImage(cardPath);
        EXPECT_TRUE(Form().State.ImageMode);
        return Form();
    }

    // The card as the selected drive, a regular file in the work folder.
    TForm1& UseDriveCard(const QByteArray& bytes) {
        card = bytes;
        cardPath = QDir(work).filePath("card.img");
        QFile file(cardPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        drives.items.push_back(DriveItem{cardPath, DriveKind::Removable, cardPath});
        drives.initial = 0;
        return Form();
    }

    // Nothing but `expected` was written, all of it into the work folder,
    // and the card is as it was.
    void ExpectOnlyWritten(const std::vector<ExpectedFile>& expected) const {
        const QStringList outside =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(outside, QStringList{"work"}) << "written outside the current directory";

        QStringList names = QDir(work).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll("card.img");
        QStringList wanted;
        for (const ExpectedFile& file : expected) wanted << file.name;
        wanted.sort();
        EXPECT_EQ(names, wanted);
        for (const ExpectedFile& file : expected) {
            if (file.bytes) {
                EXPECT_EQ(ReadFile(QDir(work).filePath(file.name)), *file.bytes)
                    << file.name.toStdString();
            }
        }
        if (!cardPath.isEmpty()) {
            EXPECT_EQ(ReadFile(cardPath), card) << "the card changed";
        }
    }

    QString work;
    QString cardPath;
    QByteArray card;
};

inline QByteArray CrLf(const QByteArrayList& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines) bytes += line + "\r\n";
    return bytes;
}

}  // namespace gpscard::testing
