// What durable commits cost: one deposit (an account update and a ledger row
// in one transaction) on a database file in the build folder, with the
// server's setting (synchronous=FULL) and with NORMAL for comparison.

#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/database.h"
#include "server/store/schema.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

void deposits(benchmark::State &state, const char *sync_pragma)
{
    // In the working folder, not /tmp: /tmp may be memory, where a sync
    // costs nothing and the figure would mean nothing.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-store-XXXXXX"));
    dk::srv::Database db;
    QString error;
    if (!db.open(dir.filePath(QStringLiteral("bench.sqlite")), &error) || !dk::srv::create_schema(db)) {
        state.SkipWithError("no database");
        return;
    }
    if (sync_pragma)
        db.exec_script(sync_pragma);
    dk::srv::AccountStore accounts(db);
    dk::srv::NewAccount a;
    a.name = QStringLiteral("anna");
    a.serial = QStringLiteral("SERIAL0000000001");
    a.password_hash = QStringLiteral("x");
    const qint64 id = accounts.create(a);
    dk::srv::Bank bank(db);
    qint64 n = 0;
    for (auto _ : state) {
        if (!bank.add_deposit(id, QString::number(++n), 100))
            state.SkipWithError("deposit failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DepositCommitFull(benchmark::State &state)
{
    deposits(state, nullptr); // the server's own setting
}
BENCHMARK(BM_DepositCommitFull)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_DepositCommitNormal(benchmark::State &state)
{
    deposits(state, "PRAGMA synchronous=NORMAL;");
}
BENCHMARK(BM_DepositCommitNormal)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
