#pragma once

#include "server/store/engine.h"
#include "server/store/engine_sqlite.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace dk::srv {

class Database;

// A prepared statement borrowed from the database's cache. Values are only
// ever bound, never pasted into SQL text. The statement is reset when this
// handle goes away, so the next user starts clean.
class Statement {
public:
    Statement(Database *db, PreparedStatement *stmt);
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, const QString &value);
    Statement &bind_blob(int index, const QByteArray &value);
    Statement &bind_null(int index);
    // Binds 0 as NULL: the identifiers of absent accounts.
    Statement &bind_id(int index, qint64 id);

    // Steps once: true when a row is ready.
    bool next();
    // Runs to completion: true without error.
    bool run();
    // The last step failed (next() answers false for that and for the end).
    bool failed() const { return failed_; }

    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool is_null(int column) const;

private:
    Database *db_;
    PreparedStatement *stmt_;
    bool failed_ = false;
};

// The store's one connection: a SQLite file (or ":memory:"), or a
// PostgreSQL database named by a libpq URI ("postgresql://...").
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open(const QString &path, QString *error, OpenMode mode = OpenMode::ReadWrite);
    bool is_open() const { return connection_ != nullptr; }
    Engine engine() const;
    SchemaWords schema_words() const;
    // The path, or the URI without its password.
    static QString display_name(const QString &path);

    // Statements are prepared once per SQL text and reused.
    Statement prepare(const char *sql);
    Statement prepare(const QByteArray &sql);
    // Many new rows of one table in one go: bind_row binds row `row`'s
    // values, from 1 in the order of the columns. On PostgreSQL one COPY;
    // on SQLite one prepared INSERT per row, which is what it does fastest.
    bool insert_rows(const char *table, const char *columns, int column_count, qsizetype rows,
                     const std::function<void(Statement &, qsizetype row)> &bind_row);
    // Fixed SQL without values only: schema, pragmas.
    bool exec_script(const char *sql);
    bool has_table(const QString &name);
    qint64 last_insert_id() const;
    qint64 changes();
    QString last_error() const;

    void report(const char *what) const;

    // Rows copied with their own ids: later rows are numbered after them.
    bool ids_follow_copied(const char *table);
    // The server that holds this lock is the one that serves the database.
    Connection::Lock try_serving_lock();
    void release_serving_lock();
    bool reconnect(QString *error);
    bool is_lost() const;
    // Called once, from the event loop or from a failing statement, when the
    // connection to the database is gone.
    void on_lost(std::function<void(const QString &)> handler);

private:
    friend class Statement;
    friend class Transaction;
    void statement_failed(const char *what, bool prepared);

    struct SqlHash {
        std::size_t operator()(const QByteArray &sql) const { return qHash(sql); }
    };
    std::unique_ptr<Connection> connection_;
    std::unordered_map<QByteArray, std::unique_ptr<PreparedStatement>, SqlHash> cache_;
    quint64 failures_ = 0;
};

// BEGIN ... COMMIT, rolled back unless committed. SQLite begins IMMEDIATE
// (the write lock at once); PostgreSQL at REPEATABLE READ. A transaction in
// which any statement failed keeps nothing: its commit rolls back and
// answers false, on both engines alike.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    bool commit();

private:
    Database &db_;
    quint64 failures_at_begin_ = 0;
    bool begun_ = false;
    bool done_ = false;
};

} // namespace dk::srv
