// Betting at scale: a 1,000-record players-bets broadcast applied to a whole
// client (room logs and players lists with whatever views follow them), and
// the RNG tester's 1000 numbers with the 157 counts, bare and in its window.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/bench_table

#include "app/client.h"
#include "core/rng/rng.h"
#include "core/session/client_core.h"
#include "core/session/machine_ids.h"
#include "core/session/sound_output.h"
#include "ui/game/rooms_view.h"
#include "ui/rng/rng_tester.h"
#include "ui/session/main_window.h"
#include "ui/widgets/desktop.h"

#include "silent_desktop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {


struct BenchClient {
    QTemporaryDir home;
    dk::RecordingSound sound;
    dk::FixedMachineIds ids{QStringLiteral("BIOS"), QStringLiteral("DISK")};
    dk::bench::SilentDesktop desktop;
    std::unique_ptr<dk::Client> client;

    BenchClient()
    {
        dk::ClientSettings settings;
        settings.home_dir = home.path();
        client = std::make_unique<dk::Client>(settings, dk::ClientServices{&sound, &ids, &desktop});
        client->core().dispatcher.set_game_data_loaded();
    }
};

// 1,000 players spread over the four paid rooms, each with three bets.
QString broadcast_line(int records)
{
    static const char *rooms[] = {"r5", "r10", "r25", "r100"};
    QString payload;
    for (int i = 1; i <= records; ++i) {
        payload += QStringLiteral("{%1}player%2~%3~<%4>5</%4><145>20</145><%5>10</%5>~%6.5{/%1}")
                       .arg(i)
                       .arg(i)
                       .arg(QString::fromLatin1(rooms[i % 4]))
                       .arg(i % 37)
                       .arg(37 + i % 60)
                       .arg(1000 + i);
    }
    return QStringLiteral("qz_broadcast_players_bets&%1&").arg(records) + payload;
}

// Applied to the lobby as a player sees it: the main window shown with the
// 5 Tokens Room's tab in front, the paid rooms running (so every broadcast
// also re-ranks their leaders).
void BM_PlayersBetsBroadcast1000(benchmark::State &state)
{
    BenchClient b;
    dk::ClientCore &core = b.client->core();
    for (int i = 1; i <= 1000; ++i)
        core.game.room(1 + i % 4).players->append(QStringLiteral("player%1").arg(i), 1'000'000'000);
    for (int r = dk::R5; r < dk::kRoomCount; ++r)
        core.game.room(r).room_state = QStringLiteral("1");
    dk::Tf_main *main = b.client->windows().main;
    main->setEnabled(true);
    main->resize(1200, 800);
    main->show();
    main->rooms->pgc_rooms->setCurrentIndex(dk::R5);
    QCoreApplication::processEvents();
    const QString line = broadcast_line(1000);
    for (auto _ : state) {
        core.dispatcher.dispatch_line(line);
        QCoreApplication::processEvents();
        state.PauseTiming();
        for (int r = 0; r < dk::kRoomCount; ++r)
            core.game.logs.clear(r);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayersBetsBroadcast1000)->Unit(benchmark::kMillisecond);

void BM_Generate1000WithCounts(benchmark::State &state)
{
    std::int32_t seed = 1000;
    for (auto _ : state)
        benchmark::DoNotOptimize(dk::generate_numbers(214013, 2531011, seed++, 1000));
}
BENCHMARK(BM_Generate1000WithCounts)->Unit(benchmark::kMicrosecond);

void BM_RngTesterWindowLoadAndRun(benchmark::State &state)
{
    BenchClient b;
    dk::Tf_rng_tester *w = b.client->windows().rng_tester;
    int seed = 1000;
    for (auto _ : state)
        w->load_and_run(QStringLiteral("214013"), QStringLiteral("2531011"), QString::number(seed++),
                        QStringLiteral("G-1"));
}
BENCHMARK(BM_RngTesterWindowLoadAndRun)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
