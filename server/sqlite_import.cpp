/*
 * Copies a dk-server SQLite database into an empty PostgreSQL database inside one transaction.
 * import_sqlite checks the file's schema version and takes the target's serving lock. It then
 * migrates the target's schema and refuses a target that already holds rows. A Copy object then
 * walks schema_tables() in order, reading each source table by rowid and inserting its rows in
 * batches of 64. Account rows lose their referrer and lover ids on the way in; Copy keeps those
 * ids and account_references writes them back once every table is in. open_rooms is then rebuilt
 * from the held tickets, and the transaction commits; every failure returns before that commit.
 */
#include "server/sqlite_import.h"

#include "server/store/database.h"
#include "server/store/engine_postgres.h"
#include "server/store/row_batch.h"
#include "server/store/schema.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace dk::srv {
namespace {

// A source column's name and how its values are read and bound. Any declared type containing INT
// is Integer, a type of exactly BLOB is Blob, and every other type, an empty one included, is
// Text.
struct Column {
    QByteArray name;
    enum Kind { Integer, Text, Blob } kind = Text;
};

// One cell of a source row. null stays true unless read_value finds a value, and only the member
// matching the column's kind is filled.
struct Value {
    bool null = true;
    qint64 number = 0;
    QString text;
    QByteArray bytes;
};

using Row = std::vector<Value>;

// The columns as the source file declares them (version 1 files say
// INTEGER, later ones BIGINT).
QList<Column> columns_of(Database &source, const QString &table)
{
    QList<Column> out;
    Statement s = source.prepare(QByteArray("PRAGMA table_info(") + table.toLatin1() + ')');
    while (s.next()) {
        const QString type = s.text(2).toUpper();
        Column c;
        c.name = s.text(1).toUtf8();
        // The type is upper-cased first: "bigint" becomes BIGINT and contains INT, so it is
        // Integer; "blob" is Blob; "varchar" is Text.
        c.kind = type.contains(u"INT") ? Column::Integer : type == u"BLOB" ? Column::Blob : Column::Text;
        out.append(c);
    }
    return out;
}

// Reads a cell by its column's kind. A NULL cell comes back with null set and every other member
// at its default.
Value read_value(const Statement &s, int column, Column::Kind kind)
{
    Value v;
    if (s.is_null(column))
        return v;
    v.null = false;
    if (kind == Column::Integer)
        v.number = s.int64(column);
    else if (kind == Column::Blob)
        v.bytes = s.blob(column);
    else
        v.text = s.text(column);
    return v;
}

// Counterpart of read_value: a null Value is bound as SQL NULL whatever the kind, and any other
// value is bound by the column's kind.
void bind_value(Statement &s, int index, const Value &v, Column::Kind kind)
{
    if (v.null)
        s.bind_null(index);
    else if (kind == Column::Integer)
        s.bind(index, v.number);
    else if (kind == Column::Blob)
        s.bind_blob(index, v.bytes);
    else
        s.bind(index, v.text);
}

// Holds the source and target connections, the account references set aside while accounts are
// copied, and the last error text that import_sqlite reports.
class Copy {
public:
    Copy(Database &source, Database &target)
        : source_(source)
        , target_(target)
    {}

    // Copies one table; accounts without their references to other
    // accounts, which may come later in the file (a lover chosen among
    // newer players): those follow once every account is in.
    bool table(const QString &name, qint64 *copied)
    {
        const QList<Column> columns = columns_of(source_, name);
        if (columns.isEmpty()) {
            error_ = QStringLiteral("the file has no table %1").arg(name);
            return false;
        }
        const bool accounts = name == u"accounts";
        // Builds the three SQL pieces column by column. For columns id and name, the select
        // becomes "SELECT id, name", the insert head becomes "INSERT INTO t (id, name", and each
        // row becomes "(?, ?)".
        QByteArray select = "SELECT ";
        QByteArray head = "INSERT INTO " + name.toLatin1() + " (";
        QByteArray row = "(";
        for (int i = 0; i < columns.size(); ++i) {
            const QByteArray sep = i ? ", " : "";
            select += sep + columns[i].name;
            head += sep + columns[i].name;
            row += sep + "?";
        }
        select += " FROM " + name.toLatin1() + " ORDER BY rowid";
        head += ") VALUES ";
        row += ")";
        // Column positions are looked up by name, with -1 where a column is missing. referrer_id
        // and lover_id are looked up only for accounts, so only that table has references set
        // aside.
        const int id_column = index_of(columns, "id");
        const int referrer = accounts ? index_of(columns, "referrer_id") : -1;
        const int lover = accounts ? index_of(columns, "lover_id") : -1;

        // One batch statement carries many rows of the head and row text built above; its last
        // field is the number of values each row binds.
        const RowBatch batch{head.constData(), row.constData(), "", 0, int(columns.size())};
        std::vector<Row> rows;
        Statement s = source_.prepare(select);
        // The loop runs once more after next() has returned false, so the last partial batch is
        // flushed inside the same loop.
        for (bool more = true; more;) {
            more = s.next();
            if (more) {
                Row r;
                for (int i = 0; i < columns.size(); ++i)
                    r.push_back(read_value(s, i, columns[i].kind));
                // An account with either reference set has its id, referrer and lover saved in
                // references_, and both references are blanked to NULL. The insert then cannot
                // point at an account that is not copied yet. An account with neither reference is
                // inserted as read.
                if (referrer >= 0 && lover >= 0 && id_column >= 0 && !(r[referrer].null && r[lover].null)) {
                    references_.push_back({r[id_column], r[referrer], r[lover]});
                    r[referrer] = Value();
                    r[lover] = Value();
                }
                rows.push_back(std::move(r));
            }
            // Flushes at 64 rows, or at the end while rows remain: 130 rows go in as 64, 64 and 2.
            // An empty table runs no batch, and *copied stays as it was.
            if (rows.size() == 64 || (!more && !rows.empty())) {
                const bool ok =
                    run_batch(target_, batch, qsizetype(rows.size()), {}, [&](Statement &st, int at, qsizetype i) {
                        for (int c = 0; c < columns.size(); ++c)
                            bind_value(st, at + c, rows[std::size_t(i)][std::size_t(c)], columns[c].kind);
                    });
                if (!ok) {
                    error_ = QStringLiteral("%1: %2").arg(name, target_.last_error());
                    return false;
                }
                *copied += qint64(rows.size());
                rows.clear();
            }
        }
        // next() returning false also ends the loop on a read error; failed() tells that apart
        // from the end of the table.
        if (s.failed()) {
            error_ = QStringLiteral("reading %1: %2").arg(name, source_.last_error());
            return false;
        }
        // For a table with an id column, the target's id numbering is moved past the copied ids,
        // so rows created later are numbered after them.
        if (id_column >= 0 && !target_.ids_follow_copied(name.toLatin1().constData())) {
            error_ = QStringLiteral("%1: %2").arg(name, target_.last_error());
            return false;
        }
        return true;
    }

    // Runs after every table is copied, so accounts referenced from earlier rows are present. Each
    // batch is one UPDATE ... FROM VALUES; the casts give the parameters a BIGINT type, and a NULL
    // reference is bound as NULL.
    bool account_references()
    {
        const RowBatch batch{"UPDATE accounts SET referrer_id = v.column2, lover_id = v.column3 FROM (VALUES ",
                             "(CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT))",
                             ") AS v WHERE accounts.id = v.column1", 0, 3};
        const bool ok =
            run_batch(target_, batch, qsizetype(references_.size()), {}, [&](Statement &s, int at, qsizetype i) {
                const References &r = references_[std::size_t(i)];
                bind_value(s, at, r.id, Column::Integer);
                bind_value(s, at + 1, r.referrer, Column::Integer);
                bind_value(s, at + 2, r.lover, Column::Integer);
            });
        if (!ok)
            error_ = QStringLiteral("accounts: %1").arg(target_.last_error());
        return ok;
    }

    QString error() const { return error_; }

private:
    // An account's id with its referrer and lover as read. They are kept as Values, so a NULL
    // reference is written back as NULL.
    struct References {
        Value id, referrer, lover;
    };
    // Compares names byte for byte; the first match wins, and the result is -1 when the name is
    // absent.
    static int index_of(const QList<Column> &columns, const char *name)
    {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].name == name)
                return i;
        }
        return -1;
    }

    Database &source_;
    Database &target_;
    std::vector<References> references_;
    QString error_;
};

// Row counts of the tables that hold any rows.
QStringList filled_tables(Database &db)
{
    QStringList out;
    for (const QString &table : schema_tables()) {
        // Counts the rows of each schema table in the target. Only a table whose count comes back
        // above zero is listed, as "count table".
        Statement s = db.prepare(QByteArray("SELECT count(*) FROM ") + table.toLatin1());
        if (s.next() && s.int64(0) > 0)
            out.append(QStringLiteral("%1 %2").arg(s.int64(0)).arg(table));
    }
    return out;
}

} // namespace

int import_sqlite(const QString &file, const QString &target, QString *message)
{
    // say stores the message and passes the code through, so each exit is a single return.
    const auto say = [&](int code, const QString &text) {
        *message = text;
        return code;
    };
    const QString shown = Database::display_name(target);
    // A target that is not a PostgreSQL URI is refused before either database is opened.
    if (!is_postgres_uri(target))
        return say(2, QStringLiteral("--import-sqlite copies into PostgreSQL: give --db postgresql://..."));
    Database source;
    QString error;
    if (!source.open(file, &error, OpenMode::ReadOnly))
        return say(2, QStringLiteral("cannot open %1: %2").arg(file, error));
    const int version = schema_version(source);
    // Version 0 or less means no dk-server schema was found. A version above kSchemaVersion is
    // refused; older versions are accepted.
    if (version <= 0)
        return say(2, QStringLiteral("%1 is not a dk-server database").arg(file));
    if (version > kSchemaVersion)
        return say(2, QStringLiteral("%1 has schema version %2, newer than this dk-server's %3")
                          .arg(file)
                          .arg(version)
                          .arg(kSchemaVersion));

    Database db;
    if (!db.open(target, &error))
        return say(2, QStringLiteral("cannot open the database %1: %2").arg(shown, error));
    // Only Taken lets the import go on. Held means another process has the lock, and Failed means
    // the lock query itself did not work.
    switch (db.try_serving_lock()) {
    case Connection::Lock::Taken:
        break;
    case Connection::Lock::Held:
        return say(2, QStringLiteral("a dk-server serves %1: stop it first").arg(shown));
    case Connection::Lock::Failed:
        return say(2, QStringLiteral("cannot take the serving lock of %1: %2").arg(shown, db.last_error()));
    }
    // A server started right after the copy must find the lock free.
    const std::unique_ptr<Database, void (*)(Database *)> unlock(&db, [](Database *d) { d->release_serving_lock(); });
    // The target gets the current schema before the emptiness check, so filled_tables can query
    // every schema table.
    if (!migrate_schema(db, &error))
        return say(1, error);
    const QStringList filled = filled_tables(db);
    if (!filled.isEmpty())
        return say(2, QStringLiteral("the database %1 is not empty (%2): the copy goes into an empty database only")
                          .arg(shown, filled.join(QStringLiteral(", "))));

    // One transaction covers every table, the references and open_rooms, and every failure below
    // returns before commit().
    Transaction tx(db);
    Copy copy(source, db);
    QStringList copied;
    // Tables are copied in schema_tables() order; the first failing table stops the copy.
    for (const QString &table : schema_tables()) {
        qint64 rows = 0;
        if (!copy.table(table, &rows))
            return say(1, QStringLiteral("the copy failed, nothing was kept: %1").arg(copy.error()));
        copied.append(QStringLiteral("%1 %2").arg(rows).arg(table));
    }
    if (!copy.account_references())
        return say(1, QStringLiteral("the copy failed, nothing was kept: %1").arg(copy.error()));
    // The rooms with tickets still held come from the tickets themselves: a
    // file of an earlier version has no list of them.
    if (!db.exec_script("INSERT INTO open_rooms (game_id, room) SELECT DISTINCT game_id, room FROM tickets "
                        "WHERE status = 0"))
        return say(1, QStringLiteral("the copy failed, nothing was kept: %1").arg(db.last_error()));
    if (!tx.commit())
        return say(1, QStringLiteral("the copy failed, nothing was kept: %1").arg(db.last_error()));
    // The message lists each table's copied row count, such as "12 accounts, 0 tickets".
    return say(0, QStringLiteral("copied %1 into %2: %3").arg(file, shown, copied.join(QStringLiteral(", "))));
}

} // namespace dk::srv
