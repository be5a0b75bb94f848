#include "server/store/database.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace dk::srv {

Statement::Statement(Database *db, sqlite3_stmt *stmt)
    : db_(db)
    , stmt_(stmt)
{}

Statement::Statement(Statement &&other) noexcept
    : db_(other.db_)
    , stmt_(other.stmt_)
{
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Statement &Statement::bind(int index, qint64 value)
{
    if (stmt_)
        sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    if (stmt_) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Statement &Statement::bind_blob(int index, const QByteArray &value)
{
    if (stmt_)
        sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement &Statement::bind_null(int index)
{
    if (stmt_)
        sqlite3_bind_null(stmt_, index);
    return *this;
}

Statement &Statement::bind_id(int index, qint64 id)
{
    return id == 0 ? bind_null(index) : bind(index, id);
}

bool Statement::next()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        db_->report("step");
    return false;
}

bool Statement::run()
{
    if (!stmt_)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        db_->report("run");
        return false;
    }
    return true;
}

qint64 Statement::int64(int column) const
{
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

QString Statement::text(int column) const
{
    if (!stmt_)
        return {};
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArray Statement::blob(int column) const
{
    if (!stmt_)
        return {};
    const void *p = sqlite3_column_blob(stmt_, column);
    return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt_, column)) : QByteArray();
}

bool Statement::is_null(int column) const
{
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::Database() = default;

Database::~Database()
{
    for (sqlite3_stmt *s : std::as_const(cache_))
        sqlite3_finalize(s);
    if (db_)
        sqlite3_close(db_);
}

bool Database::open(const QString &path, QString *error)
{
    if (path != u":memory:")
        QDir().mkpath(QFileInfo(path).absolutePath());
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        if (error)
            *error = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps readers and the one writer apart. FULL sync makes every
    // commit durable before the player is told about it: with NORMAL a power
    // loss could take back a deposit or a withdrawal already confirmed.
    exec_script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    return true;
}

Statement Database::prepare(const char *sql)
{
    const QByteArray key(sql);
    sqlite3_stmt *stmt = cache_.value(key);
    if (!stmt && db_) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            qCritical("sqlite prepare failed: %s\n  %s", sqlite3_errmsg(db_), sql);
            stmt = nullptr;
        } else {
            cache_.insert(key, stmt);
        }
    }
    return Statement(this, stmt);
}

bool Database::exec_script(const char *sql)
{
    char *message = nullptr;
    if (!db_ || sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        qCritical("sqlite: %s", message ? message : "no database");
        sqlite3_free(message);
        return false;
    }
    return true;
}

qint64 Database::last_insert_id() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

qint64 Database::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

QString Database::last_error() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
}

void Database::report(const char *what) const
{
    qCritical("sqlite %s failed: %s", what, db_ ? sqlite3_errmsg(db_) : "no database");
}

Transaction::Transaction(Database &db)
    : db_(db)
{
    db_.exec_script("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!done_)
        db_.exec_script("ROLLBACK");
}

bool Transaction::commit()
{
    done_ = true;
    return db_.exec_script("COMMIT");
}

} // namespace dk::srv
