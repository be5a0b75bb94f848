/*
 * Lends out statements from one engine connection and keeps transactions all-or-nothing. Database
 * prepares each SQL text once, keeps it in a cache keyed by the exact text, and hands it out
 * through Statement handles that reset it when they go away. Every failed step or run adds to the
 * database's failure count. A Transaction notes that count when it begins and refuses to commit if
 * it has moved. Opening or reconnecting empties the cache, because prepared statements belong to
 * the session that made them.
 */
#include "server/store/database.h"

#include "server/store/engine_postgres.h"

namespace dk::srv {

Statement::Statement(Database *db, PreparedStatement *stmt)
    : db_(db)
    , stmt_(stmt)
{}

Statement::Statement(Statement &&other) noexcept
    : db_(other.db_)
    , stmt_(other.stmt_)
    , failed_(other.failed_)
{
    // The moved-from handle drops its pointer, so its destructor cannot reset a statement that
    // this handle now uses.
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    // Only a reset: the statement itself stays owned by the database's cache for the next user of
    // the same SQL.
    if (stmt_)
        stmt_->reset();
}

Statement &Statement::bind(int index, qint64 value)
{
    if (stmt_)
        stmt_->bind(index, value);
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    if (stmt_)
        stmt_->bind(index, value);
    return *this;
}

Statement &Statement::bind_blob(int index, const QByteArray &value)
{
    if (stmt_)
        stmt_->bind_blob(index, value);
    return *this;
}

Statement &Statement::bind_null(int index)
{
    if (stmt_)
        stmt_->bind_null(index);
    return *this;
}

Statement &Statement::bind_id(int index, qint64 id)
{
    // For example, id 0 binds NULL and id 42 binds 42.
    return id == 0 ? bind_null(index) : bind(index, id);
}

bool Statement::next()
{
    // A null statement means prepare failed and was already reported, so this is only counted,
    // with prepared set to false.
    if (!stmt_) {
        failed_ = true;
        db_->statement_failed("step", false);
        return false;
    }
    switch (stmt_->step()) {
    case PreparedStatement::Step::Row:
        return true;
    case PreparedStatement::Step::Done:
        return false;
    case PreparedStatement::Step::Failed:
        break;
    }
    // failed_ lets callers tell an error apart from the end of the rows, since both make next()
    // answer false.
    failed_ = true;
    db_->statement_failed("step", true);
    return false;
}

bool Statement::run()
{
    if (!stmt_) {
        failed_ = true;
        db_->statement_failed("run", false);
        return false;
    }
    if (stmt_->run() == PreparedStatement::Step::Failed) {
        failed_ = true;
        db_->statement_failed("run", true);
        return false;
    }
    return true;
}

qint64 Statement::int64(int column) const
{
    return stmt_ ? stmt_->int64(column) : 0;
}

QString Statement::text(int column) const
{
    return stmt_ ? stmt_->text(column) : QString();
}

QByteArray Statement::blob(int column) const
{
    return stmt_ ? stmt_->blob(column) : QByteArray();
}

bool Statement::is_null(int column) const
{
    return !stmt_ || stmt_->is_null(column);
}

Database::Database() = default;

Database::~Database()
{
    // Statements go before their connection.
    cache_.clear();
    connection_.reset();
}

bool Database::open(const QString &path, QString *error, OpenMode mode)
{
    // The old statements are destroyed here while their connection still exists, before the new
    // connection replaces it.
    cache_.clear();
    connection_ = is_postgres_uri(path) ? open_postgres(path, error) : open_sqlite(path, mode, error);
    return connection_ != nullptr;
}

Engine Database::engine() const
{
    return connection_ ? connection_->engine() : Engine::Sqlite;
}

SchemaWords Database::schema_words() const
{
    return connection_ ? connection_->schema_words() : SchemaWords{"", "", ""};
}

QString Database::display_name(const QString &path)
{
    return without_password(path);
}

Statement Database::prepare(const QByteArray &sql)
{
    if (!connection_)
        return Statement(this, nullptr);
    // The key is the exact bytes of the SQL, so two texts that differ only in spacing are prepared
    // and cached separately.
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        std::unique_ptr<PreparedStatement> stmt = connection_->prepare(sql);
        if (!stmt)
            return Statement(this, nullptr);
        it = cache_.emplace(sql, std::move(stmt)).first;
    }
    return Statement(this, it->second.get());
}

Statement Database::prepare(const char *sql)
{
    // The SQL texts of the store are literals: looked up without a copy.
    if (connection_) {
        // The raw wrapper is used only for the lookup. On a miss, QByteArray(sql) makes an owning
        // copy, which becomes the key stored in the cache.
        const auto it = cache_.find(QByteArray::fromRawData(sql, qsizetype(qstrlen(sql))));
        if (it != cache_.end())
            return Statement(this, it->second.get());
    }
    return prepare(QByteArray(sql));
}

bool Database::insert_rows(const char *table, const char *columns, int column_count, qsizetype rows,
                           const std::function<void(Statement &, qsizetype row)> &bind_row)
{
    if (!connection_)
        return false;
    if (std::unique_ptr<PreparedStatement> copy = connection_->start_copy(column_count)) {
        for (qsizetype i = 0; i < rows; ++i) {
            Statement row(this, copy.get());
            bind_row(row, i);
            // A failing row is counted through run() but does not stop the loop, so an open
            // transaction still sees the failure.
            row.run();
        }
        // With zero rows, end_copy is skipped and the call succeeds.
        if (rows == 0 || connection_->end_copy(*copy, table, columns))
            return true;
        statement_failed("copy", true);
        return false;
    }
    // For columns "a, b" and column_count 2, the text is "INSERT INTO t (a, b) VALUES (?, ?)". It
    // is prepared once through the cache, and every row reuses it.
    QByteArray sql = QByteArray("INSERT INTO ") + table + " (" + columns + ") VALUES (";
    for (int i = 0; i < column_count; ++i)
        sql += i == 0 ? "?" : ", ?";
    sql += ')';
    for (qsizetype i = 0; i < rows; ++i) {
        Statement row = prepare(sql);
        bind_row(row, i);
        // Stops at the first failed row. Earlier rows stay written unless an enclosing transaction
        // rolls back.
        if (!row.run())
            return false;
    }
    return true;
}

bool Database::exec_script(const char *sql)
{
    return connection_ && connection_->exec(sql);
}

bool Database::has_table(const QString &name)
{
    return connection_ && connection_->has_table(name);
}

qint64 Database::last_insert_id() const
{
    return connection_ ? connection_->last_insert_id() : 0;
}

qint64 Database::changes()
{
    return connection_ ? connection_->changes() : 0;
}

QString Database::last_error() const
{
    return connection_ ? connection_->last_error() : QStringLiteral("no database");
}

void Database::report(const char *what) const
{
    qCritical("%s %s failed: %s", engine() == Engine::Postgres ? "postgresql" : "sqlite", what,
              qPrintable(last_error()));
}

void Database::statement_failed(const char *what, bool prepared)
{
    // Every failure is counted, even one that is not reported, because Transaction::commit
    // compares this count.
    ++failures_;
    if (prepared) // a statement that did not prepare was reported then
        report(what);
}

bool Database::ids_follow_copied(const char *table)
{
    return connection_ && connection_->ids_follow_copied(table);
}

Connection::Lock Database::try_serving_lock()
{
    return connection_ ? connection_->try_serving_lock() : Connection::Lock::Failed;
}

void Database::release_serving_lock()
{
    if (connection_)
        connection_->release_serving_lock();
}

bool Database::reconnect(QString *error)
{
    if (!connection_)
        return false;
    cache_.clear(); // prepared statements went with the old session
    return connection_->reconnect(error);
}

bool Database::is_lost() const
{
    return connection_ && connection_->is_lost();
}

void Database::on_lost(std::function<void(const QString &)> handler)
{
    if (connection_)
        connection_->watch(std::move(handler));
}

Transaction::Transaction(Database &db)
    : db_(db)
    , failures_at_begin_(db.failures_)
{
    // begun_ stays false without a connection or when begin fails, and commit then answers false.
    begun_ = db_.connection_ && db_.connection_->begin();
}

Transaction::~Transaction()
{
    // Any exit without commit, such as an early return, rolls the work back.
    if (!done_ && db_.connection_)
        db_.connection_->rollback();
}

bool Transaction::commit()
{
    // Set first, so the destructor never rolls back a second time, whatever commit answers.
    done_ = true;
    // For example, if the count was 3 at begin and one run failed, it is now 4. Commit then rolls
    // back and answers false, even though later statements succeeded.
    if (!begun_ || db_.failures_ != failures_at_begin_) {
        if (db_.connection_)
            db_.connection_->rollback();
        return false;
    }
    return db_.connection_->commit();
}

} // namespace dk::srv
