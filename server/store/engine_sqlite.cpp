/*
 * Implements the store's Connection and PreparedStatement interfaces over SQLite. open_sqlite
 * readies the file and its folder with owner-only permissions, opens the handle, and for writing
 * turns on WAL, full sync and foreign keys before handing back a SqliteConnection. Each statement
 * made by prepare owns its sqlite3_stmt and finalizes it when destroyed, and sqlite3_close leaves
 * a handle open while statements remain, so statements should go before their connection. Values
 * are bound by 1-based index and read by 0-based column; reset clears both the position and the
 * bindings for the next run.
 */
#include "server/store/engine_sqlite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::srv {
namespace {

class SqliteStatement final : public PreparedStatement {
public:
    explicit SqliteStatement(sqlite3_stmt *stmt)
        : stmt_(stmt)
    {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(int index, qint64 value) override { sqlite3_bind_int64(stmt_, index, value); }
    void bind(int index, const QString &value) override
    {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when bind returns.
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind_blob(int index, const QByteArray &value) override
    {
        // Copied as well, so the caller's array may change or go away before step runs.
        sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void bind_null(int index) override { sqlite3_bind_null(stmt_, index); }

    Step step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return Step::Row;
        // Any other code, such as SQLITE_BUSY after the busy timeout or a constraint failure,
        // gives Failed; the message is then in last_error.
        return rc == SQLITE_DONE ? Step::Done : Step::Failed;
    }
    qint64 int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const override
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        // The length comes from sqlite3_column_bytes, taken after column_text so that it counts
        // UTF-8 bytes; a NULL column gives a null QString.
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column)) : QString();
    }
    QByteArray blob(int column) const override
    {
        const void *p = sqlite3_column_blob(stmt_, column);
        // SQLite returns a null pointer for an empty blob as well as for NULL, so both give an
        // empty array; is_null tells them apart.
        return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt_, column)) : QByteArray();
    }
    bool is_null(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    void reset() override
    {
        // Without clear_bindings, a parameter left unbound in the next run would keep its old
        // value; after it, unbound parameters are NULL.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt *stmt_;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3 *db)
        : db_(db)
    {}
    ~SqliteConnection() override { sqlite3_close(db_); }

    Engine engine() const override { return Engine::Sqlite; }
    SchemaWords schema_words() const override { return {"INTEGER PRIMARY KEY", "BLOB", "COLLATE NOCASE"}; }

    std::unique_ptr<PreparedStatement> prepare(const QByteArray &sql) override
    {
        sqlite3_stmt *stmt = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            qCritical("sqlite prepare failed: %s\n  %s", sqlite3_errmsg(db_), sql.constData());
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(stmt);
    }

    bool exec(const char *sql) override
    {
        char *message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            qCritical("sqlite: %s", message ? message : sqlite3_errmsg(db_));
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    bool has_table(const QString &name) override
    {
        sqlite3_stmt *stmt = nullptr;
        const char *sql = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?";
        // A failed prepare reads as no such table.
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        return found;
    }

    // IMMEDIATE takes the write lock at once, so a transaction never fails
    // half-way for another writer.
    bool begin() override { return exec("BEGIN IMMEDIATE"); }
    bool commit() override
    {
        if (exec("COMMIT"))
            return true;
        // A commit that failed may leave the transaction open.
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
        return false;
    }
    void rollback() override
    {
        // Autocommit is on outside any transaction, so a rollback with nothing open is skipped
        // rather than sent and answered with an error.
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
    }

    // Counts the rows changed by the latest INSERT, UPDATE or DELETE, never rows read.
    qint64 changes() override { return sqlite3_changes(db_); }
    qint64 last_insert_id() override { return sqlite3_last_insert_rowid(db_); }
    QString last_error() const override { return QString::fromUtf8(sqlite3_errmsg(db_)); }

private:
    sqlite3 *db_;
};

// Creates the folders missing on the way to path, each for its owner only.
bool make_private_folder(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList missing;
    // Walks up from the deepest path until a folder exists, and also stops at the root, whose
    // parent is itself. For /a/b/c where only /a exists, missing becomes /a/b then /a/b/c,
    // outermost first, so each mkdir finds its parent.
    for (QString dir = absolute; !dir.isEmpty() && !QFileInfo::exists(dir); dir = QFileInfo(dir).path()) {
        missing.prepend(dir);
        if (dir == QFileInfo(dir).path())
            break;
    }
    for (const QString &dir : std::as_const(missing)) {
        // EEXIST is accepted because the folder may have appeared since the check; the umask can
        // narrow the 0700 mode but never widen it.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// A new database file is its owner's alone; SQLite gives its journal and
// WAL files the same mode.
bool create_private_file(const QString &path)
{
    // O_EXCL creates the file only if it is absent, with mode 0600; an existing file keeps its own
    // mode and counts as success.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

} // namespace

std::unique_ptr<Connection> open_sqlite(const QString &path, OpenMode mode, QString *error)
{
    // An in-memory database has no file or folder, so the permission steps and the existence check
    // are skipped.
    const bool memory = path == u":memory:";
    const auto fail = [&](const QString &why) -> std::unique_ptr<Connection> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!memory && mode == OpenMode::ReadWrite) {
        if (!make_private_folder(QFileInfo(path).absolutePath()))
            return fail(QStringLiteral("cannot create its folder: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        if (!create_private_file(path))
            return fail(QString::fromLocal8Bit(strerror(errno)));
    }
    // Checked first, so a missing file gives a plain message rather than an open failure from
    // SQLite.
    if (!memory && mode == OpenMode::ReadOnly && !QFileInfo(path).isFile())
        return fail(QStringLiteral("no such file"));
    sqlite3 *db = nullptr;
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually allocates a handle even when it fails, and that handle carries
        // the message; it must still be closed.
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return fail(why);
    }
    auto connection = std::make_unique<SqliteConnection>(db);
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    if (mode == OpenMode::ReadOnly)
        return connection;
    // WAL keeps readers and the one writer apart. FULL sync makes every
    // commit durable before the player is told about it: with NORMAL a power
    // loss could take back a deposit or a withdrawal already confirmed.
    if (!connection->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"))
        return fail(connection->last_error());
    return connection;
}

} // namespace dk::srv
