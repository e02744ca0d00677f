// The catalog as SQLite holds it: its mode and version, cards known again,
// one transaction per picture, values kept as given.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>

#include "library/card_identity.h"
#include "library/catalog.h"
#include "library/catalog_schema.h"
#include "library/sql_statement.h"

namespace gpscard {
namespace {

// A pragma or a count, read with SQLite itself.
QString Ask(const QString& library, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(Catalog::PathIn(library)).constData(), &db);
    QString answer;
    {
        SqlStatement statement(db, sql);
        if (statement.Step()) answer = statement.Text(0);
    }
    sqlite3_close(db);
    return answer;
}

std::vector<QByteArray> Records(std::initializer_list<const char*> names) {
    std::vector<QByteArray> hashes;
    for (const char* name : names) {
        TocEntry entry;
        entry.FileName = name;
        hashes.push_back(RecordHash(entry));
    }
    return hashes;
}

TEST(CatalogTest, ANewCatalogIsInWalModeAtTheProgramsVersion) {
    QTemporaryDir dir;
    { Catalog catalog(dir.path()); }
    EXPECT_EQ(Ask(dir.path(), "PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(Ask(dir.path(), "PRAGMA user_version"), QString::number(SchemaVersion()));
    EXPECT_EQ(Ask(dir.path(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    // Opened again, it is left at its version and keeps what it holds.
    Catalog again(dir.path());
    EXPECT_EQ(again.Version(), SchemaVersion());
}

TEST(CatalogTest, ACatalogOfANewerProgramIsRefusedUntouched) {
    QTemporaryDir dir;
    { Catalog catalog(dir.path()); }
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(Catalog::PathIn(dir.path())).constData(), &db);
    ExecuteSql(db, "PRAGMA user_version = 99");
    sqlite3_close(db);
    for (const Catalog::Access access : {Catalog::Access::ReadWrite, Catalog::Access::ReadOnly}) {
        try {
            Catalog catalog(dir.path(), access);
            ADD_FAILURE() << "opened";
        } catch (const CatalogError& error) {
            EXPECT_TRUE(error.Text().contains(QStringLiteral("newer gpscard")))
                << error.Text().toStdString();
        }
    }
    EXPECT_EQ(Ask(dir.path(), "PRAGMA user_version"), QStringLiteral("99"));
}

// A card is its label, size and first records: more records keep it, other
// first records, another label or size make another card.
TEST(CatalogTest, ACardIsKnownAgainByItsFirstRecords) {
    QTemporaryDir dir;
    Catalog catalog(dir.path());
    const int64_t two = catalog.CardId({QStringLiteral("A"), 1000, Records({"1", "2"})});
    const struct {
        const char* label;
        int64_t size;
        std::vector<QByteArray> records;
        bool same;
    } cases[] = {
        {"A", 1000, Records({"1", "2"}), true},
        {"A", 1000, Records({"1", "2", "3", "4", "5", "6"}), true},
        {"A", 1000, Records({"1", "2", "3", "4", "7"}), true},
        {"A", 1000, Records({"1", "2", "3", "9"}), false},
        {"A", 1000, Records({"9", "2"}), false},
        {"B", 1000, Records({"1", "2"}), false},
        {"A", 2000, Records({"1", "2"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records.size());
        const int64_t id = catalog.CardId({QString::fromLatin1(c.label), c.size, c.records});
        EXPECT_EQ(id == two, c.same) << c.label;
    }
    // Known by four records now, the card is no longer taken for one that
    // shares only its first two.
    EXPECT_NE(catalog.CardId({QStringLiteral("A"), 1000, Records({"1", "2"})}), two);
}

// A picture's row and its file rows come in one transaction: a file row
// that can't go in (its path taken) leaves the picture unmarked.
TEST(CatalogTest, APictureIsMarkedWithItsFilesOrNotAtAll) {
    QTemporaryDir dir;
    Catalog catalog(dir.path());
    // Text that would be SQL if it were joined into a statement.
    const QString label = QStringLiteral("x'); DROP TABLE cards; --");
    const int64_t card = catalog.CardId({label, 1, Records({"1"})});
    const int64_t run = catalog.StartImport(card, QStringLiteral("card.img"));
    const Catalog::File file{Catalog::kLibrary, QStringLiteral("a/b.jpg"),
                             QStringLiteral("picture"), 3, "00"};
    const Catalog::Picture first{card, run, 2, "aa", QStringLiteral("2026-06-01T09:00:00Z")};
    catalog.MarkImported(first, {file});
    Catalog::Picture second = first;
    second.entry = 3;
    const Catalog::File other{Catalog::kLibrary, QStringLiteral("a/c.jpg"),
                              QStringLiteral("picture"), 3, "00"};
    EXPECT_THROW(catalog.MarkImported(second, {other, file}), CatalogError);
    EXPECT_TRUE(catalog.PictureId(card, 2, "aa").has_value());
    EXPECT_FALSE(catalog.PictureId(card, 3, "aa").has_value());
    EXPECT_FALSE(catalog.PathTaken(Catalog::kLibrary, QStringLiteral("a/c.jpg")));
    catalog.FinishImport(run, 1);
    const std::vector<Catalog::CardSummary> cards = catalog.Cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].label, label);
    EXPECT_EQ(cards[0].pictures, 1);
    EXPECT_EQ(cards[0].firstTaken, QStringLiteral("2026-06-01T09:00:00Z"));
    EXPECT_FALSE(cards[0].lastImport.isEmpty());
}

}  // namespace
}  // namespace gpscard
