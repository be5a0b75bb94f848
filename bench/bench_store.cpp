// What the store's money paths cost on each engine: a deposit (an account
// update and a ledger row in one durable transaction), and the settlement of
// a room of 1,000 players (every ticket settled, a referral earning per
// ticket, the prizes and the system's share, in one transaction).
//
// SQLite runs on a file with the server's setting (synchronous=FULL), and
// NORMAL for comparison; PostgreSQL on a throwaway cluster this program
// starts (fsync, full page writes and synchronous_commit on, as in
// production), reached over its Unix socket. Both live in the working
// folder, not /tmp: /tmp may be memory, where a sync costs nothing and the
// figure would mean nothing.

#include "server/game/prizes.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/database.h"
#include "server/store/row_batch.h"
#include "server/store/schema.h"
#include "server/store/timestamps.h"
#include "tests/server/pg_cluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace {

using dk::srv::Database;
using dk::srv::Engine;

// One cluster for every PostgreSQL benchmark of the run.
dk::srv::test::PgCluster *bench_cluster(QString *why_not)
{
    static dk::srv::test::PgCluster cluster;
    static const QString problem = [] {
        QString why;
        return cluster.start(&why, QDir::currentPath(), true) ? QString() : why;
    }();
    *why_not = problem;
    return problem.isEmpty() ? &cluster : nullptr;
}

// A fresh database with the schema, on either engine.
class BenchStore {
public:
    explicit BenchStore(Engine engine)
    {
        QString path = dir_.filePath(QStringLiteral("bench.sqlite"));
        if (engine == Engine::Postgres) {
            dk::srv::test::PgCluster *cluster = bench_cluster(&why_);
            if (!cluster)
                return;
            path = cluster->create_database(&why_);
            if (path.isEmpty())
                return;
        }
        ok_ = db.open(path, &why_) && dk::srv::migrate_schema(db, &why_);
    }
    bool ready(benchmark::State &state)
    {
        if (!ok_)
            state.SkipWithError(("no database: " + why_.toStdString()).c_str());
        return ok_;
    }

    Database db;

private:
    QTemporaryDir dir_{QDir::currentPath() + QStringLiteral("/bench-store-XXXXXX")};
    QString why_;
    bool ok_ = false;
};

// CPU time (ms) the database's server process of this connection has used:
// PostgreSQL works in a process of its own, which the benchmark's CPU column
// does not count.
double server_cpu_ms(Database &db)
{
    if (db.engine() != Engine::Postgres)
        return 0;
    dk::srv::Statement s = db.prepare("SELECT pg_backend_pid()");
    const qint64 pid = s.next() ? s.int64(0) : -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 15
               ? double(fields[13].toLongLong() + fields[14].toLongLong()) * 1000.0 / double(::sysconf(_SC_CLK_TCK))
               : 0;
}

qint64 new_account(Database &db, const QString &name, qint64 referrer = 0)
{
    dk::srv::AccountStore accounts(db);
    dk::srv::NewAccount a;
    a.name = name;
    a.serial = QStringLiteral("SERIAL-") + name;
    a.password_hash = QStringLiteral("x");
    a.referrer_id = referrer;
    return accounts.create(a);
}

void deposits(benchmark::State &state, Engine engine, const char *sync_pragma)
{
    BenchStore store(engine);
    if (!store.ready(state))
        return;
    if (sync_pragma)
        store.db.exec_script(sync_pragma);
    const qint64 id = new_account(store.db, QStringLiteral("anna"));
    dk::srv::Bank bank(store.db);
    qint64 n = 0;
    for (auto _ : state) {
        if (!bank.add_deposit(id, QString::number(++n), 100))
            state.SkipWithError("deposit failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DepositCommitFull(benchmark::State &state)
{
    deposits(state, Engine::Sqlite, nullptr); // the server's own setting
}
BENCHMARK(BM_DepositCommitFull)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_DepositCommitNormal(benchmark::State &state)
{
    deposits(state, Engine::Sqlite, "PRAGMA synchronous=NORMAL;");
}
BENCHMARK(BM_DepositCommitNormal)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_DepositCommitPostgres(benchmark::State &state)
{
    deposits(state, Engine::Postgres, nullptr);
}
BENCHMARK(BM_DepositCommitPostgres)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A room of `players` seats, each bought by its own account with one of ten
// referrers, settled as the game does at a room's end.
void settle_room(benchmark::State &state, Engine engine)
{
    const int players = int(state.range(0));
    BenchStore store(engine);
    if (!store.ready(state))
        return;
    Database &db = store.db;
    QList<qint64> referrers;
    for (int i = 0; i < 10; ++i)
        referrers.append(new_account(db, QStringLiteral("ref%1").arg(i)));
    QList<qint64> accounts;
    for (int i = 0; i < players; ++i)
        accounts.append(new_account(db, QStringLiteral("p%1").arg(i), referrers[i % 10]));
    dk::srv::Bank bank(db);
    int game = 0;
    double server_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The room's tickets, held as the joins left them (written in one
        // go: the joins are not what is measured).
        const QString game_id = QStringLiteral("g%1").arg(++game);
        QList<dk::srv::SoldTicket> sold;
        {
            dk::srv::Transaction tx(db);
            const QString bought = dk::srv::stamp_text(QDateTime(QDate(2024, 1, 1), QTime(10, 0)).addSecs(60 * game));
            const dk::srv::RowBatch held{"INSERT INTO tickets (account_id, game_id, room, price_cents, fun_units, "
                                         "referrer_id, status, created_at) VALUES ",
                                         "(?, ?, 'r5', 500, 0, ?, 0, ?)", " RETURNING id", 0, 4};
            qsizetype k = 0;
            const bool ok = dk::srv::run_batch(
                db, held, accounts.size(), {},
                [&](dk::srv::Statement &s, int at, qsizetype i) {
                    s.bind(at, accounts[i]).bind(at + 1, game_id).bind(at + 2, referrers[i % 10]).bind(at + 3, bought);
                },
                [&](const dk::srv::Statement &s) {
                    sold.append({s.int64(0), accounts[k], referrers[k % 10], 500});
                    ++k;
                });
            dk::srv::Statement open = db.prepare("INSERT INTO open_rooms (game_id, room) VALUES (?, 'r5')");
            if (!ok || !open.bind(1, game_id).run() || !tx.commit()) {
                state.SkipWithError("tickets not written");
                return;
            }
        }
        dk::srv::RoomResult result;
        result.game_id = game_id;
        result.room = QStringLiteral("r5");
        result.status = QStringLiteral("2");
        result.mode = QStringLiteral("0");
        result.players = players;
        result.tickets = players;
        const QList<dk::srv::Placed> places = {{accounts[0], 0}, {accounts[1], 0}, {accounts[2], referrers[0]}};
        result.payout = dk::srv::split_room(sold, places, dk::srv::PrizeSplit{}, false, false);
        QList<qint64> ids;
        for (const dk::srv::SoldTicket &t : sold)
            ids.append(t.ticket_id);
        const double server_before = server_cpu_ms(db);
        state.ResumeTiming();
        if (!bank.settle_room(result, ids, false))
            state.SkipWithError("settlement failed");
        state.PauseTiming();
        server_ms += server_cpu_ms(db) - server_before;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * players);
    if (db.engine() == Engine::Postgres)
        state.counters["server_cpu_ms"] = server_ms / double(state.iterations());
}

void BM_SettleRoomSqlite(benchmark::State &state)
{
    settle_room(state, Engine::Sqlite);
}
BENCHMARK(BM_SettleRoomSqlite)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SettleRoomPostgres(benchmark::State &state)
{
    settle_room(state, Engine::Postgres);
}
BENCHMARK(BM_SettleRoomPostgres)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
