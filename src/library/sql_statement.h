#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace gpscard {

// Raised when the catalog can't be read or written; what() is SQLite's own
// message with what was being done.
class CatalogError : public std::exception {
public:
    CatalogError(QString text, int code) : text_(std::move(text)), code_(code) {}
    const QString& Text() const { return text_; }
    // SQLite's result code: SQLITE_FULL, SQLITE_READONLY, SQLITE_BUSY ...
    int Code() const { return code_; }
    const char* what() const noexcept override { return "catalog error"; }

private:
    QString text_;
    int code_;
};

// One prepared statement. Every value reaches SQL through Bind, never as
// text joined into the statement.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Parameters are numbered from 1, as ?1, ?2 ... in the statement.
    SqlStatement& Bind(int index, int64_t value);
    SqlStatement& Bind(int index, const QString& text);
    SqlStatement& Bind(int index, const QByteArray& text);
    SqlStatement& BindNull(int index);
    // Steps once: true while a row came, false when done.
    bool Step();
    // Runs a statement that gives no rows.
    void Run();
    void Reset();

    int64_t Int(int column) const;
    QString Text(int column) const;
    bool IsNull(int column) const;

private:
    [[noreturn]] void Fail(int code) const;
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs SQL of the program's own, without parameters (schema, pragmas,
// BEGIN and COMMIT).
void ExecuteSql(sqlite3* db, const char* sql);

}  // namespace gpscard
