/*
 * Keeps the record of imported pictures in an SQLite database inside the library folder. Opening
 * it readies the connection and, unless read-only, brings the schema up to date. The ids set the
 * order of an import: CardId's goes into StartImport, and both go into the picture rows
 * MarkImported writes, before FinishImport completes the import row. Writes that belong together
 * run through InTransaction, so they take effect whole or not at all.
 */
#include "library/catalog.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QFile>

#include "library/card_identity.h"
#include "library/catalog_schema.h"
#include "library/sql_statement.h"
#include "platform/core/folders.h"

namespace gpscard {
namespace {

// Long enough for another import's transaction, which is short: one
// picture's rows.
constexpr int kBusyTimeoutMs = 60'000;

}  // namespace

// UTC in ISO form to the whole second, so text order is time order, which max(finished_at) in
// Cards relies on.
QString CatalogNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

QString Catalog::PathIn(const QString& library) {
    return library + QStringLiteral("/.gpscard/catalog.sqlite");
}

Catalog::Catalog(const QString& library, Access access) {
    const QString path = PathIn(library);
    const bool readOnly = access == Access::ReadOnly;
    if (!readOnly) {
        if (const int error = MakeParentFolders(path))
            throw CatalogError(QStringLiteral("cannot make the folder of %1: %2")
                                   .arg(path, QString::fromLocal8Bit(strerror(error))),
                               SQLITE_CANTOPEN);
    }
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and has to be
        // closed; it is null when SQLite had no memory for one.
        const QString why = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        sqlite3_close(db_);
        db_ = nullptr;
        throw CatalogError(QStringLiteral("cannot open %1: %2").arg(path, why), code);
    }
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Applies to this connection alone and does nothing inside a transaction, so it is set at
        // every opening and before Migrate begins one.
        ExecuteSql(db_, "PRAGMA foreign_keys = ON");
        // A reader doesn't migrate: an older schema is left as it is, and only a newer one is
        // refused.
        if (readOnly) {
            if (Version() > SchemaVersion())
                throw CatalogError(
                    QStringLiteral("%1 was made by a newer gpscard (schema %2, this one knows %3)")
                        .arg(path)
                        .arg(Version())
                        .arg(SchemaVersion()),
                    SQLITE_ERROR);
            return;
        }
        ExecuteSql(db_, "PRAGMA journal_mode = WAL");
        // A marked picture survives a power cut: its files were synced first.
        ExecuteSql(db_, "PRAGMA synchronous = FULL");
        Migrate();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        sqlite3_close(db_);
        throw;
    }
}

Catalog::~Catalog() { sqlite3_close(db_); }

int Catalog::Version() const {
    SqlStatement version(db_, "PRAGMA user_version");
    return version.Step() ? int(version.Int(0)) : 0;
}

// Takes the write lock at once. With a plain BEGIN, two imports could both read first, and the one
// that writes second could fail without the busy timeout helping.
void Catalog::Begin() { ExecuteSql(db_, "BEGIN IMMEDIATE"); }
void Catalog::Commit() { ExecuteSql(db_, "COMMIT"); }
// The result is ignored: SQLite may have rolled back by itself after the error, and the exception
// being handled must stay the one the caller sees.
void Catalog::Rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

// Runs step and commits; anything thrown, by Commit too, rolls back and goes on to the caller.
// SQLite has no nested BEGIN, so a step must not call a method that uses InTransaction itself;
// InsertPicture and InsertFiles open none. The return type is deduced, so the definition has to
// stand before its uses.
template <typename Step>
auto Catalog::InTransaction(Step step) {
    Begin();
    try {
        if constexpr (std::is_void_v<decltype(step())>) {
            step();
            Commit();
        } else {
            auto result = step();
            Commit();
            return result;
        }
    } catch (...) {
        Rollback();
        throw;
    }
}

void Catalog::Migrate() {
    InTransaction([&] {
        // Read under the write lock: when two programs open a new catalog together, the second
        // waits and then finds the steps done.
        const int from = Version();
        if (from > SchemaVersion())
            throw CatalogError(
                QStringLiteral("the catalog was made by a newer gpscard (schema %1, this one "
                               "knows %2)")
                    .arg(from)
                    .arg(SchemaVersion()),
                SQLITE_ERROR);
        // Step n leads from schema n to n + 1: from 1 to 3, steps 1 and 2 run. The number changes
        // in the same transaction, so a failure leaves the old schema with its old number.
        for (int step = from; step < SchemaVersion(); ++step)
            ExecuteSql(db_, SchemaSteps()[step].sql);
        // A pragma takes no parameter; the number is the program's own.
        if (from < SchemaVersion())
            ExecuteSql(
                db_, ("PRAGMA user_version = " + QByteArray::number(SchemaVersion())).constData());
    });
}

// Finds the card's row or adds one. Label and size narrow the rows down, then the fingerprint
// decides; of several matches the lowest id wins. Search and insert share a transaction, so two
// imports of one new card can't both add it.
int64_t Catalog::CardId(const CardFacts& card) {
    return InTransaction([&]() -> int64_t {
        SqlStatement known(db_,
                           "SELECT id, fingerprint, fingerprint_records FROM cards "
                           "WHERE label = ?1 AND size_bytes = ?2 ORDER BY id");
        known.Bind(1, card.label).Bind(2, card.sizeBytes);
        const int64_t have = int64_t(card.firstRecordHashes.size());
        while (known.Step()) {
            const int64_t records = known.Int(2);
            if (records > have) continue;
            // The fingerprint is made again from as many records as the stored one covers. A card
            // first seen with 2 pictures and now holding 10 matches on its first 2; the row is
            // then updated to cover 4.
            const std::vector<QByteArray> first(card.firstRecordHashes.begin(),
                                                card.firstRecordHashes.begin() + records);
            if (Fingerprint(first) != known.Text(1).toLatin1()) continue;
            const int64_t id = known.Int(0);
            // A card known by fewer records than it now holds is known by more.
            const int64_t now = std::min<int64_t>(have, kFingerprintRecords);
            if (now > records) {
                SqlStatement update(db_,
                                    "UPDATE cards SET fingerprint = ?1, fingerprint_records = ?2 "
                                    "WHERE id = ?3");
                update.Bind(1, Fingerprint(card.firstRecordHashes)).Bind(2, now).Bind(3, id).Run();
            }
            return id;
        }
        SqlStatement add(db_,
                         "INSERT INTO cards (label, size_bytes, fingerprint, fingerprint_records, "
                         "first_seen) VALUES (?1, ?2, ?3, ?4, ?5)");
        add.Bind(1, card.label)
            .Bind(2, card.sizeBytes)
            .Bind(3, Fingerprint(card.firstRecordHashes))
            .Bind(4, std::min<int64_t>(have, kFingerprintRecords))
            .Bind(5, CatalogNow())
            .Run();
        return sqlite3_last_insert_rowid(db_);
    });
}

int64_t Catalog::StartImport(int64_t cardId, const QString& source) {
    SqlStatement add(db_, "INSERT INTO imports (card_id, source, started_at) VALUES (?1, ?2, ?3)");
    add.Bind(1, cardId).Bind(2, source).Bind(3, CatalogNow()).Run();
    return sqlite3_last_insert_rowid(db_);
}

void Catalog::FinishImport(int64_t importId, int64_t pictures) {
    SqlStatement finish(db_, "UPDATE imports SET finished_at = ?1, pictures = ?2 WHERE id = ?3");
    finish.Bind(1, CatalogNow()).Bind(2, pictures).Bind(3, importId).Run();
}

// Entry number and record must both match: on a card emptied and refilled, the same number with
// another record is a new picture.
std::optional<int64_t> Catalog::PictureId(int64_t cardId, int32_t entry,
                                          const QByteArray& recordHash) {
    SqlStatement find(db_,
                      "SELECT id FROM pictures WHERE card_id = ?1 AND entry = ?2 AND "
                      "record_sha256 = ?3");
    find.Bind(1, cardId).Bind(2, int64_t{entry}).Bind(3, recordHash);
    if (!find.Step()) return std::nullopt;
    return find.Int(0);
}

bool Catalog::PathTaken(const QString& destination, const QString& path) {
    SqlStatement find(db_, "SELECT 1 FROM files WHERE destination = ?1 AND path = ?2");
    find.Bind(1, destination).Bind(2, path);
    return find.Step();
}

std::vector<Catalog::File> Catalog::FilesOf(int64_t pictureId) {
    SqlStatement rows(db_,
                      "SELECT destination, path, kind, size_bytes, sha256 FROM files "
                      "WHERE picture_id = ?1 ORDER BY id");
    rows.Bind(1, pictureId);
    std::vector<File> files;
    // The selected columns must stay in the order of File's fields, which are filled by position.
    while (rows.Step())
        files.push_back(
            {rows.Text(0), rows.Text(1), rows.Text(2), rows.Int(3), rows.Text(4).toLatin1()});
    return files;
}

namespace {

// Opens no transaction of its own; the callers hold one, so a picture never ends up with half its
// files.
void InsertFiles(sqlite3* db, int64_t pictureId, const std::vector<Catalog::File>& files) {
    SqlStatement add(db,
                     "INSERT INTO files (picture_id, destination, path, kind, size_bytes, sha256, "
                     "verified_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const QString now = CatalogNow();
    for (const Catalog::File& file : files)
        add.Bind(1, pictureId)
            .Bind(2, file.destination)
            .Bind(3, file.path)
            .Bind(4, file.kind)
            .Bind(5, file.sizeBytes)
            .Bind(6, file.sha256)
            .Bind(7, now)
            .Run();
}

int64_t InsertPicture(sqlite3* db, const Catalog::Picture& picture,
                      const std::vector<Catalog::File>& files) {
    SqlStatement add(db,
                     "INSERT INTO pictures (card_id, entry, record_sha256, taken_utc, "
                     "import_id, imported_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    add.Bind(1, picture.cardId)
        .Bind(2, int64_t{picture.entry})
        .Bind(3, picture.recordHash)
        .Bind(4, picture.takenUtc)
        .Bind(5, picture.importId)
        .Bind(6, CatalogNow())
        .Run();
    // Has to be read before InsertFiles, whose inserts change the last row id.
    const int64_t id = sqlite3_last_insert_rowid(db);
    InsertFiles(db, id, files);
    return id;
}

}  // namespace

int64_t Catalog::MarkImported(const Picture& picture, const std::vector<File>& files) {
    return InTransaction([&]() -> int64_t { return InsertPicture(db_, picture, files); });
}

void Catalog::MarkAllImported(const std::vector<Marked>& pictures) {
    // A failure at any picture leaves none of the list marked, and the disk is synced for one
    // commit rather than one per picture.
    InTransaction([&] {
        for (const Marked& marked : pictures) InsertPicture(db_, marked.picture, marked.files);
    });
}

void Catalog::ReplaceFiles(int64_t pictureId, const std::vector<File>& files) {
    InTransaction([&] {
        SqlStatement drop(db_,
                          "DELETE FROM files WHERE picture_id = ?1 AND destination = ?2 AND "
                          "kind = ?3");
        // The old rows go before any new one is added. Done file by file, a second file of the
        // same destination and kind would remove the first one's new row. Kinds not in the list
        // keep their rows.
        for (const File& file : files)
            drop.Bind(1, pictureId).Bind(2, file.destination).Bind(3, file.kind).Run();
        InsertFiles(db_, pictureId, files);
    });
}

std::vector<Catalog::CardSummary> Catalog::Cards() {
    std::vector<CardSummary> cards;
    // A database whose schema was never made has no tables to ask.
    if (Version() == 0) return cards;
    // Separate subqueries, since joining pictures and imports would multiply rows: 10 pictures and
    // 3 imports would count as 30. A card without pictures still gets its row, with count 0.
    SqlStatement rows(db_,
                      "SELECT c.label, c.size_bytes, "
                      "(SELECT count(*) FROM pictures p WHERE p.card_id = c.id), "
                      "(SELECT min(taken_utc) FROM pictures p WHERE p.card_id = c.id), "
                      "(SELECT max(taken_utc) FROM pictures p WHERE p.card_id = c.id), "
                      "(SELECT max(finished_at) FROM imports i WHERE i.card_id = c.id) "
                      "FROM cards c ORDER BY c.id");
    while (rows.Step())
        cards.push_back(
            {rows.Text(0), rows.Int(1), rows.Int(2), rows.Text(3), rows.Text(4), rows.Text(5)});
    return cards;
}

}  // namespace gpscard
