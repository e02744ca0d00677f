#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct sqlite3;

namespace gpscard {

// The library's memory, LIBRARY/.gpscard/catalog.sqlite: the cards it
// knows, the entries imported from each, and every file written for them.
// SQLite in WAL mode, so that a reader (--list) never waits for an import;
// writes go through BEGIN IMMEDIATE with a busy timeout, so that two
// programs on one catalog take turns instead of failing. Raises
// CatalogError (library/sql_statement.h) when SQLite fails.
class Catalog {
public:
    // The destination name of the library itself; a backup's is its path.
    static inline const QString kLibrary = QStringLiteral("library");

    // Opens the catalog under `library`, made (with its folder) when
    // missing and brought to this program's schema. Read only, a missing
    // catalog is an empty one and nothing is made.
    enum class Access { ReadWrite, ReadOnly };
    explicit Catalog(const QString& library, Access access = Access::ReadWrite);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    static QString PathIn(const QString& library);
    // The schema version the catalog has.
    int Version() const;

    struct CardFacts {
        QString label;
        int64_t sizeBytes = 0;
        std::vector<QByteArray> firstRecordHashes;  // of entries 1, 2 ...
    };
    // The card's id, found by label, size and fingerprint, or added.
    int64_t CardId(const CardFacts& card);

    int64_t StartImport(int64_t cardId, const QString& source);
    void FinishImport(int64_t importId, int64_t pictures);

    // The picture imported from entry `entry` with this record, if any.
    std::optional<int64_t> PictureId(int64_t cardId, int32_t entry, const QByteArray& recordHash);
    // Whether a file of the catalog has this path in this destination.
    bool PathTaken(const QString& destination, const QString& path);

    struct File {
        QString destination;
        QString path;  // relative to the destination
        QString kind;  // "picture" or "sidecar"
        int64_t sizeBytes = 0;
        QByteArray sha256;
    };
    std::vector<File> FilesOf(int64_t pictureId);

    struct Picture {
        int64_t cardId = 0;
        int64_t importId = 0;
        int32_t entry = 0;
        QByteArray recordHash;
        QString takenUtc;
    };
    // Marks the picture imported together with its files, in one
    // transaction; gives its id.
    int64_t MarkImported(const Picture& picture, const std::vector<File>& files);
    // Several pictures so, each with its files, in one transaction.
    struct Marked {
        Picture picture;
        std::vector<File> files;
    };
    void MarkAllImported(const std::vector<Marked>& pictures);
    // Puts `files` in place of the picture's rows with the same destination
    // and kind (a restored file), in one transaction.
    void ReplaceFiles(int64_t pictureId, const std::vector<File>& files);

    struct CardSummary {
        QString label;
        int64_t sizeBytes = 0;
        int64_t pictures = 0;
        QString firstTaken, lastTaken;  // UTC; empty without pictures
        QString lastImport;             // when the last import of it ended
    };
    std::vector<CardSummary> Cards();

private:
    void Migrate();
    void Begin();
    void Commit();
    void Rollback();
    template <typename Step>
    auto InTransaction(Step step);

    sqlite3* db_ = nullptr;
};

// The current time in UTC as the catalog keeps it.
QString CatalogNow();

}  // namespace gpscard
