#pragma once

// The thin layer under the store: one connection to SQLite or PostgreSQL,
// and its prepared statements. Everything above it (the schema, the
// accounts, the bank, the records) is written once, in SQL both engines
// read: "?" and "?N" placeholders, RETURNING for new ids, ON CONFLICT for
// upserts, lower() for case-insensitive compares.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace dk::srv {

enum class Engine { Sqlite, Postgres };

// The few words of the schema that differ between the engines.
struct SchemaWords {
    const char *id;     // a primary key that numbers new rows by itself
    const char *blob;   // bytes
    const char *nocase; // collation of a unique text compared regardless of case
};

// One prepared statement of one connection, kept for every later use of its
// SQL text. Values not bound are NULL.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual void bind(int index, qint64 value) = 0;
    virtual void bind(int index, const QString &value) = 0;
    virtual void bind_blob(int index, const QByteArray &value) = 0;
    virtual void bind_null(int index) = 0;

    enum class Step { Row, Done, Failed };
    virtual Step step() = 0;
    // Runs a statement whose rows nobody reads. An engine may send it on
    // without waiting for its answer while a transaction is open: a failure
    // then shows in changes() and fails the commit.
    virtual Step run()
    {
        Step s;
        while ((s = step()) == Step::Row) {
        }
        return s;
    }
    virtual qint64 int64(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual QByteArray blob(int column) const = 0;
    virtual bool is_null(int column) const = 0;
    // Forgets the results and the bound values.
    virtual void reset() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Engine engine() const = 0;
    virtual SchemaWords schema_words() const = 0;

    // nullptr when the SQL does not prepare (already reported).
    virtual std::unique_ptr<PreparedStatement> prepare(const QByteArray &sql) = 0;
    // Fixed SQL without values, one or more statements.
    virtual bool exec(const char *sql) = 0;
    virtual bool has_table(const QString &name) = 0;

    virtual bool begin() = 0;
    // False when anything in the transaction failed: nothing of it is kept.
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    // Many new rows of one table at once: a statement whose every run()
    // takes one row (its values bound from 1, in the order of the columns),
    // then the call that stores them all. nullptr: the engine has no faster
    // way than one INSERT per row.
    virtual std::unique_ptr<PreparedStatement> start_copy(int column_count) { return nullptr; }
    virtual bool end_copy(PreparedStatement &rows, const QByteArray &table, const QByteArray &columns)
    {
        return false;
    }

    // Rows changed by the last statement that wrote (0 when it failed).
    virtual qint64 changes() = 0;
    virtual qint64 last_insert_id() = 0;
    virtual QString last_error() const = 0;

    // Rows copied with their own ids: new rows are numbered after them.
    virtual bool ids_follow_copied(const char *table) { return true; }

    // The lock that makes one server of several the one that serves. A
    // SQLite file has one server, so it is always taken.
    enum class Lock { Taken, Held, Failed };
    virtual Lock try_serving_lock() { return Lock::Taken; }
    // Gives the lock back at once: a closed connection's lock is freed only
    // when its server process has noticed, a moment later.
    virtual void release_serving_lock() {}
    // Connects again after the connection was lost (prepared statements are
    // gone with it).
    virtual bool reconnect(QString *error) { return true; }
    virtual bool is_lost() const { return false; }
    // Called once when the connection is found lost, also while it is idle.
    virtual void watch(std::function<void(const QString &)> on_lost) {}
};

} // namespace dk::srv
