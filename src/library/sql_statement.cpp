/*
 * Wraps one SQLite prepared statement for its whole life and turns SQLite's result codes into
 * CatalogError exceptions. The constructor prepares the SQL, Bind fills its parameters, and then
 * either Run takes it to its end or the caller steps it and reads the current row through the
 * column getters. A statement stepped by hand needs Reset before it can be bound again; Run does
 * that itself.
 */
#include "library/sql_statement.h"

#include <sqlite3.h>

namespace gpscard {
namespace {

[[noreturn]] void Raise(sqlite3* db, int code, const char* doing) {
    throw CatalogError(QStringLiteral("%1: %2").arg(QString::fromUtf8(doing),
                                                    QString::fromUtf8(sqlite3_errmsg(db))),
                       code);
}

}  // namespace

SqlStatement::SqlStatement(sqlite3* db, const char* sql) : db_(db) {
    // When preparing fails, SQLite leaves statement_ null, so throwing from here leaks nothing
    // although the destructor won't run.
    const int code = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK) Raise(db, code, sql);
}

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

void SqlStatement::Fail(int code) const { Raise(db_, code, sqlite3_sql(statement_)); }

SqlStatement& SqlStatement::Bind(int index, int64_t value) {
    if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK)
        Fail(code);
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, const QString& text) {
    return Bind(index, text.toUtf8());
}

SqlStatement& SqlStatement::Bind(int index, const QByteArray& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once: the QString overload passes a
    // temporary that is gone before Step.
    if (const int code = sqlite3_bind_text(statement_, index, text.constData(), int(text.size()),
                                           SQLITE_TRANSIENT);
        code != SQLITE_OK)
        Fail(code);
    return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
    if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK) Fail(code);
    return *this;
}

bool SqlStatement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    Fail(code);
}

void SqlStatement::Run() {
    while (Step()) {
    }
    Reset();
}

void SqlStatement::Reset() {
    // A reset alone keeps the old values; once cleared, a parameter that isn't bound again is NULL
    // in the next run.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int64_t SqlStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

QString SqlStatement::Text(int column) const {
    // The text is fetched before its length, so that the byte count is that of the UTF-8 form. SQL
    // NULL gives a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)) : QString();
}

bool SqlStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void ExecuteSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK) return;
    const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(code));
    sqlite3_free(message);
    throw CatalogError(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql).left(60), text), code);
}

}  // namespace gpscard
