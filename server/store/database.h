#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace dk::srv {

class Database;

// A prepared statement borrowed from the database's cache. Values are only
// ever bound, never pasted into SQL text. The statement is reset when this
// handle goes away, so the next user starts clean.
class Statement {
public:
    Statement(Database *db, sqlite3_stmt *stmt);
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

    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool is_null(int column) const;

private:
    Database *db_;
    sqlite3_stmt *stmt_;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open(const QString &path, QString *error);
    bool is_open() const { return db_ != nullptr; }

    // Statements are prepared once per SQL text and reused.
    Statement prepare(const char *sql);
    // Fixed SQL without values only: schema, pragmas, transactions.
    bool exec_script(const char *sql);
    qint64 last_insert_id() const;
    qint64 changes() const;
    QString last_error() const;

    void report(const char *what) const;

private:
    sqlite3 *db_ = nullptr;
    QHash<QByteArray, sqlite3_stmt *> cache_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    bool commit();

private:
    Database &db_;
    bool done_ = false;
};

} // namespace dk::srv
