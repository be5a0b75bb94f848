#include "server/store/engine_postgres.h"
#include "server/store/postgres_statement.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <deque>
#include <libpq-fe.h>
#include <vector>

namespace dk::srv {
namespace postgres {
namespace {

// The session-level advisory lock of the server that serves ("dkserver").
constexpr const char *kServingLockSql = "SELECT pg_try_advisory_lock(7236004105850086770)";
constexpr const char *kServingUnlockSql = "SELECT pg_advisory_unlock(7236004105850086770)";

QString one_line(const char *message)
{
    return message ? QString::fromUtf8(message).simplified() : QString();
}

// Notices (such as "relation already exists, skipping") are of no use to
// the operator; warnings are.
void on_notice(void *, const char *message)
{
    if (qstrncmp(message, "WARNING", 7) == 0)
        qWarning("postgresql: %s", qPrintable(one_line(message)));
}

} // namespace


class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(PGconn *connection)
        : pg_(connection)
    {}
    ~PostgresConnection() override
    {
        notifier_.reset();
        PQfinish(pg_);
    }

    // Settings of the session: UTF-8 both ways, and commits that are
    // durable before the player hears of them.
    bool set_up(QString *error)
    {
        PQsetNoticeProcessor(pg_, on_notice, nullptr);
        if (PQsetClientEncoding(pg_, "UTF8") != 0) {
            *error = one_line(PQerrorMessage(pg_));
            return false;
        }
        const QString encoding = QString::fromUtf8(PQparameterStatus(pg_, "server_encoding"));
        if (encoding != u"UTF8") {
            *error = QStringLiteral("the database's encoding is %1; dk-server needs UTF8 (CREATE DATABASE ... "
                                    "ENCODING 'UTF8')")
                         .arg(encoding);
            return false;
        }
        // Plans made for each run's values: a plan kept from the days the
        // tables were small (a scan of the whole table) would stay in use
        // for as long as the connection lives. Planning these statements
        // costs less than a round trip.
        if (!exec("SET client_min_messages TO warning; SET plan_cache_mode TO force_custom_plan")) {
            *error = error_;
            return false;
        }
        PGresult *r = PQexec(pg_, "SHOW synchronous_commit");
        const bool off = PQresultStatus(r) == PGRES_TUPLES_OK && qstrcmp(PQgetvalue(r, 0, 0), "off") == 0;
        PQclear(r);
        if (off) {
            // Without it a crash of the database could take back a deposit
            // the player was told about.
            qWarning("postgresql: synchronous_commit is off for this database; dk-server turns it on");
            if (!exec("SET synchronous_commit TO on")) {
                *error = error_;
                return false;
            }
        }
        return true;
    }

    Engine engine() const override { return Engine::Postgres; }

    // A transaction's statements travel in libpq's pipeline mode: a write
    // whose rows nobody reads goes out without waiting for its answer, and
    // the connection waits only where a result is needed (a read, a count of
    // changed rows, the commit). A room's settlement is then two round trips
    // to the database, not one per statement.
    bool pipelined() const { return pipelined_; }
    bool queue(PostgresStatement *reader)
    {
        pending_.push_back({reader, false});
        // The answers wait in the socket until read: a long pipeline (an
        // import) reads them now and then.
        if (!reader && pending_.size() >= kMostPending)
            drain();
        return true;
    }
    // Reads the answers of what was sent, in order, up to the answer for
    // reader (or all of them); a failed one fails the transaction.
    void drain(PostgresStatement *reader = nullptr, bool flush = true)
    {
        if (pending_.empty())
            return;
        if (flush && (!PQsendFlushRequest(pg_) || PQflush(pg_) != 0))
            check_lost();
        while (!pending_.empty()) {
            const Pending p = pending_.front();
            pending_.pop_front();
            PGresult *kept = nullptr;
            bool ok = true;
            bool answered = false;
            while (PGresult *r = PQgetResult(pg_)) {
                answered = true;
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                    if (p.commit && qstrcmp(PQcmdStatus(r), "COMMIT") != 0) {
                        ok = false;
                        error_ = QStringLiteral("the transaction was rolled back");
                    }
                    if (qstrncmp(PQcmdStatus(r), "SELECT", 6) != 0)
                        changes_ = std::strtoll(PQcmdTuples(r), nullptr, 10);
                } else {
                    ok = false;
                    if (status != PGRES_PIPELINE_ABORTED)
                        fail_with(r);
                }
                if (p.reader && !kept)
                    kept = r;
                else
                    PQclear(r);
            }
            if (!answered) {
                ok = false;
                check_lost();
            }
            if (!ok) {
                failed_in_pipeline_ = true;
                changes_ = 0;
            }
            if (p.reader) {
                p.reader->take(kept, ok);
                if (p.reader == reader)
                    return;
            }
        }
    }
    SchemaWords schema_words() const override
    {
        // Case-insensitive uniqueness comes from a unique index on lower().
        return {"BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", "BYTEA", ""};
    }

    std::unique_ptr<PreparedStatement> prepare(const QByteArray &sql) override
    {
        // Once per statement and connection: it may leave the pipeline.
        leave_pipeline();
        int params = 0;
        const QByteArray text = postgres_placeholders(sql, &params);
        QByteArray name = "dk_" + QByteArray::number(++statements_);
        PGresult *r = PQprepare(pg_, name.constData(), text.constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            fail_with(r);
            qCritical("postgresql prepare failed: %s\n  %s", qPrintable(error_), sql.constData());
        }
        PQclear(r);
        if (!ok)
            return nullptr;
        return std::make_unique<PostgresStatement>(*this, std::move(name), params);
    }

    // A statement of a transaction that already failed is not sent: the
    // error that failed it stays the one reported.
    bool transaction_lost()
    {
        leave_pipeline();
        return failed_in_pipeline_ && PQtransactionStatus(pg_) == PQTRANS_INERROR;
    }

    bool exec(const char *sql) override
    {
        if (transaction_lost())
            return false;
        PGresult *r = PQexec(pg_, sql);
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            fail_with(r);
            qCritical("postgresql: %s", qPrintable(error_));
        }
        PQclear(r);
        return ok;
    }

    bool has_table(const QString &name) override
    {
        leave_pipeline();
        const QByteArray utf8 = name.toUtf8();
        const char *values[] = {utf8.constData()};
        PGresult *r = PQexecParams(pg_,
                                   "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
                                   "tablename = $1",
                                   1, nullptr, values, nullptr, nullptr, 0);
        const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fail_with(r);
        PQclear(r);
        return found;
    }

    // Repeatable read: a transaction sees one snapshot, and one that would
    // change a row another transaction changed since is refused whole, so
    // no balance is ever computed from a stale read. Only one server writes
    // (the serving lock), so the refusal never happens in play.
    bool begin() override
    {
        leave_pipeline();
        failed_in_pipeline_ = false;
        if (PQenterPipelineMode(pg_) != 1)
            return exec(kBegin);
        pipelined_ = true;
        return send_plain(kBegin, false);
    }
    bool commit() override
    {
        if (pipelined_) {
            send_plain("COMMIT", true);
            end_pipeline();
            if (!failed_in_pipeline_)
                return true;
            rollback();
            return false;
        }
        if (failed_in_pipeline_) {
            rollback();
            return false;
        }
        PGresult *r = PQexec(pg_, "COMMIT");
        const ExecStatusType status = PQresultStatus(r);
        // A transaction in which a statement failed answers COMMIT with
        // ROLLBACK, and no error.
        const bool ok = status == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(r), "COMMIT") == 0;
        if (status != PGRES_COMMAND_OK)
            fail_with(r);
        else if (!ok)
            error_ = QStringLiteral("the transaction was rolled back");
        PQclear(r);
        return ok;
    }
    void rollback() override
    {
        leave_pipeline();
        failed_in_pipeline_ = false;
        if (PQtransactionStatus(pg_) != PQTRANS_IDLE)
            PQclear(PQexec(pg_, "ROLLBACK"));
    }

    std::unique_ptr<PreparedStatement> start_copy(int column_count) override
    {
        return std::make_unique<CopyRows>(column_count);
    }
    // COPY is no statement of the pipeline: the pipeline is left for it and
    // taken up again for the rest of the transaction.
    bool end_copy(PreparedStatement &gathered, const QByteArray &table, const QByteArray &columns) override
    {
        const auto &rows = static_cast<const CopyRows &>(gathered);
        const bool resume = pipelined_;
        if (transaction_lost())
            return false;
        bool ok = !rows.bad_text();
        if (!ok)
            error_ = QStringLiteral("a text value holds a NUL character");
        if (ok) {
            const QByteArray sql = "COPY " + table + " (" + columns + ") FROM STDIN";
            PGresult *r = PQexec(pg_, sql.constData());
            ok = PQresultStatus(r) == PGRES_COPY_IN;
            if (!ok)
                fail_with(r);
            PQclear(r);
        }
        if (ok) {
            const QByteArray &data = rows.rows();
            if (PQputCopyData(pg_, data.constData(), int(data.size())) != 1 || PQputCopyEnd(pg_, nullptr) != 1) {
                ok = false;
                fail(one_line(PQerrorMessage(pg_)));
            }
            while (PGresult *r = PQgetResult(pg_)) {
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_COMMAND_OK) {
                    changes_ = std::strtoll(PQcmdTuples(r), nullptr, 10);
                } else {
                    ok = false;
                    fail_with(r);
                }
                PQclear(r);
                if (status == PGRES_COPY_IN) // the end never arrived: the connection is gone
                    break;
            }
        }
        if (!ok) {
            failed_in_pipeline_ = true;
            changes_ = 0;
            return false;
        }
        if (resume && PQenterPipelineMode(pg_) == 1)
            pipelined_ = true;
        return true;
    }

    qint64 changes() override
    {
        drain();
        return changes_;
    }
    qint64 last_insert_id() override
    {
        leave_pipeline();
        PGresult *r = PQexec(pg_, "SELECT lastval()");
        const qint64 id = PQresultStatus(r) == PGRES_TUPLES_OK ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
        PQclear(r);
        return id;
    }
    QString last_error() const override { return error_.isEmpty() ? one_line(PQerrorMessage(pg_)) : error_; }

    bool ids_follow_copied(const char *table) override
    {
        // Only ever called with the schema's own table names.
        const QByteArray sql = QByteArray("SELECT setval(pg_get_serial_sequence('") + table +
                               "', 'id'), coalesce(max(id), 0) + 1, false) FROM " + table;
        return exec(sql.constData());
    }

    Lock try_serving_lock() override
    {
        leave_pipeline();
        PGresult *r = PQexec(pg_, kServingLockSql);
        Lock lock = Lock::Failed;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            lock = PQgetvalue(r, 0, 0)[0] == 't' ? Lock::Taken : Lock::Held;
        else
            fail_with(r);
        PQclear(r);
        return lock;
    }
    void release_serving_lock() override
    {
        leave_pipeline();
        PQclear(PQexec(pg_, kServingUnlockSql));
    }

    bool reconnect(QString *error) override
    {
        notifier_.reset();
        pending_.clear();
        pipelined_ = false;
        failed_in_pipeline_ = false;
        PQreset(pg_);
        if (PQstatus(pg_) != CONNECTION_OK) {
            if (error)
                *error = one_line(PQerrorMessage(pg_));
            return false;
        }
        lost_ = false;
        error_.clear();
        QString why;
        if (!set_up(&why)) {
            if (error)
                *error = why;
            return false;
        }
        if (on_lost_)
            arm();
        return true;
    }

    bool is_lost() const override { return lost_ || PQstatus(pg_) == CONNECTION_BAD; }

    void watch(std::function<void(const QString &)> on_lost) override
    {
        on_lost_ = std::move(on_lost);
        arm();
    }

    void fail_with(const PGresult *r)
    {
        // The primary message only: the detail may quote a whole row, with
        // its password hash, into the log.
        const QString message = one_line(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        error_ = message.isEmpty() ? one_line(PQerrorMessage(pg_)) : message;
        check_lost();
    }
    void fail(const QString &why)
    {
        error_ = why;
        check_lost();
    }
    void set_changes(qint64 n) { changes_ = n; }
    PGconn *pg() const { return pg_; }

private:
    struct Pending {
        PostgresStatement *reader = nullptr; // nullptr: nobody reads the rows
        bool commit = false;
    };
    static constexpr const char *kBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ";
    static constexpr std::size_t kMostPending = 256;

    bool send_plain(const char *sql, bool commit)
    {
        if (PQsendQueryParams(pg_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
            failed_in_pipeline_ = true;
            error_ = one_line(PQerrorMessage(pg_));
            check_lost();
            return false;
        }
        pending_.push_back({nullptr, commit});
        return true;
    }
    // Sends a sync, reads every answer, and leaves pipeline mode. An open
    // transaction stays open (and failed, if anything in it failed).
    void end_pipeline()
    {
        if (!pipelined_)
            return;
        pipelined_ = false;
        if (PQpipelineSync(pg_) != 1)
            check_lost();
        drain(nullptr, false);
        while (PGresult *r = PQgetResult(pg_)) {
            const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (synced)
                break;
        }
        if (PQexitPipelineMode(pg_) != 1) {
            failed_in_pipeline_ = true;
            check_lost();
        }
    }
    void leave_pipeline() { end_pipeline(); }

    // The database closing an idle connection (a restart, a fail-over, an
    // administrator) makes its socket readable: found at once, not at the
    // next statement.
    void arm()
    {
        notifier_.reset();
        const int fd = PQsocket(pg_);
        if (fd < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { poll(); });
    }
    void check_lost()
    {
        if (PQstatus(pg_) == CONNECTION_BAD)
            mark_lost(one_line(PQerrorMessage(pg_)));
    }
    void poll()
    {
        if (lost_)
            return;
        if (!PQconsumeInput(pg_) || PQstatus(pg_) == CONNECTION_BAD) {
            mark_lost(one_line(PQerrorMessage(pg_)));
            return;
        }
        while (PGnotify *n = PQnotifies(pg_))
            PQfreemem(n);
    }
    void mark_lost(const QString &why)
    {
        if (lost_)
            return;
        lost_ = true;
        if (notifier_)
            notifier_->setEnabled(false);
        if (on_lost_)
            on_lost_(why.isEmpty() ? QStringLiteral("the connection was closed") : why);
    }

    PGconn *pg_;
    bool pipelined_ = false;
    bool failed_in_pipeline_ = false;
    std::deque<Pending> pending_;
    qint64 changes_ = 0;
    QString error_;
    int statements_ = 0;
    bool lost_ = false;
    std::function<void(const QString &)> on_lost_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

PGresult *PostgresStatement::execute()
{
    const BoundValues v = bound_values();
    return PQexecPrepared(connection_.pg(), name_.constData(), int(v.values.size()), v.values.data(),
                          v.lengths.data(), binary_.data(), 0);
}

bool PostgresStatement::send()
{
    const BoundValues v = bound_values();
    if (PQsendQueryPrepared(connection_.pg(), name_.constData(), int(v.values.size()), v.values.data(),
                            v.lengths.data(), binary_.data(), 0) != 1) {
        connection_.fail(one_line(PQerrorMessage(connection_.pg())));
        return false;
    }
    return true;
}

PreparedStatement::Step PostgresStatement::take(PGresult *result, bool ok)
{
    PQclear(result_);
    result_ = ok ? result : nullptr;
    if (!ok) {
        PQclear(result);
        return Step::Failed;
    }
    rows_ = PQresultStatus(result_) == PGRES_TUPLES_OK ? PQntuples(result_) : 0;
    row_ = -1;
    return Step::Done;
}

PreparedStatement::Step PostgresStatement::run()
{
    if (!connection_.pipelined())
        return PreparedStatement::run();
    ran_ = true;
    if (bad_text_) {
        connection_.fail(QStringLiteral("a text value holds a NUL character"));
        return Step::Failed;
    }
    // Sent on; its answer is read with the next one somebody waits for.
    return send() && connection_.queue(nullptr) ? Step::Done : Step::Failed;
}

PreparedStatement::Step PostgresStatement::step()
{
    if (!ran_) {
        ran_ = true;
        if (bad_text_) {
            connection_.fail(QStringLiteral("a text value holds a NUL character"));
            return Step::Failed;
        }
        if (connection_.pipelined()) {
            if (!send() || !connection_.queue(this))
                return Step::Failed;
            connection_.drain(this);
            if (!result_)
                return Step::Failed;
        } else if (connection_.transaction_lost()) {
            return Step::Failed;
        } else {
            result_ = execute();
            const ExecStatusType status = PQresultStatus(result_);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                connection_.fail_with(result_);
                PQclear(result_);
                result_ = nullptr;
                return Step::Failed;
            }
            // SQLite counts the rows a statement changed, never those it read.
            if (qstrncmp(PQcmdStatus(result_), "SELECT", 6) != 0)
                connection_.set_changes(std::strtoll(PQcmdTuples(result_), nullptr, 10));
            rows_ = status == PGRES_TUPLES_OK ? PQntuples(result_) : 0;
            row_ = -1;
        }
    }
    return ++row_ < rows_ ? Step::Row : Step::Done;
}

} // namespace postgres

using postgres::one_line;
using postgres::PostgresConnection;

std::unique_ptr<Connection> open_postgres(const QString &uri, QString *error)
{
    const QByteArray text = uri.toUtf8();
    char *parse_error = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(text.constData(), &parse_error);
    if (!parsed) {
        // libpq quotes the URI it could not read, password and all.
        if (error)
            *error = parse_error ? one_line(parse_error).replace(uri, without_password(uri))
                                 : QStringLiteral("out of memory");
        PQfreemem(parse_error);
        return nullptr;
    }
    PQconninfoFree(parsed);
    // Defaults first, so that the URI's own settings win. Keepalives find a
    // database gone from the network, which a quiet TCP connection would not.
    const char *keys[] = {"application_name",
                          "connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "dbname",
                          nullptr};
    const char *values[] = {"dk-server", "10", "10", "5", "3", text.constData(), nullptr};
    PGconn *pg = PQconnectdbParams(keys, values, 1);
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
        if (error)
            *error = pg ? one_line(PQerrorMessage(pg)) : QStringLiteral("out of memory");
        PQfinish(pg);
        return nullptr;
    }
    auto connection = std::make_unique<PostgresConnection>(pg);
    QString why;
    if (!connection->set_up(&why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return connection;
}

} // namespace dk::srv
