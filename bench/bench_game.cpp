// The game's heaviest broadcasts on a whole client with its real lobby
// (offscreen): the game load with 5 rooms of 1,000 players, a 1,000-record
// round-winners and join broadcast (wall time including the views' repaint),
// the leader sort of 5,000 players, and the memory 5,000 loaded players take.
//
// The BM_FullHouse cases play a full house (5 rooms x 1,000 players) with the
// lobby shown on the player's room and the player's table open, and report
// the CPU time of the UI thread per broadcast, the views' repaint included:
// each must stay within a frame (16 ms), the whole game's load within 100 ms.

#include "../tests/support/game_lines.h"

#include "app/client.h"
#include "core/game/game_handlers.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "core/session/machine_ids.h"
#include "core/session/sound_output.h"
#include "ui/game/rooms_view.h"
#include "ui/session/main_window.h"
#include "ui/table/roulette_window.h"
#include "ui/widgets/desktop.h"

#include "silent_desktop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using namespace dk;

namespace {


// One whole client, logged in as "anna", its lobby shown offscreen.
struct BenchClient {
    QTemporaryDir home;
    RecordingSound sound;
    FixedMachineIds ids{QStringLiteral("B"), QStringLiteral("D")};
    bench::SilentDesktop desktop;
    std::unique_ptr<Client> client;

    BenchClient()
    {
        ClientSettings settings;
        settings.home_dir = home.path();
        settings.time_scale = 1.0;
        client = std::make_unique<Client>(settings, ClientServices{&sound, &ids, &desktop});
        SessionState &s = client->core().session;
        s.my_player_name = QStringLiteral("anna");
        s.my_player_id = QStringLiteral("8812");
        s.application_folder = home.path() + u'/';
        s.avatars_folder = home.path() + QStringLiteral("/avatars/");
        s.logs_folder = home.path() + QStringLiteral("/logs/");
        Tf_main *main = client->windows().main;
        main->setEnabled(true);
        main->resize(1200, 800);
        main->show();
        QApplication::processEvents();
    }

    // Not inlined, so that a profiler can collect just this:
    // valgrind --tool=callgrind --toggle-collect='*BenchClient::play*'
    [[gnu::noinline]] void play(const QString &line)
    {
        client->core().dispatcher.dispatch_line(line);
        // The views repaint as the event loop would after the line.
        QApplication::processEvents();
    }
    GameState &game() { return client->core().game; }
    // The game load brings the All Rooms tab to the front; put a room's tab
    // there, so its players list and game log repaint with every broadcast.
    void show_room(int room)
    {
        client->windows().main->rooms->pgc_rooms->setCurrentIndex(room);
        QApplication::processEvents();
    }
};

const std::array<QString, kRoomCount> kCodes = {QStringLiteral("r0"), QStringLiteral("r5"), QStringLiteral("r10"),
                                                QStringLiteral("r25"), QStringLiteral("r100")};

QString load_line(int players_per_room)
{
    test::LoadGameLine load;
    load.players = {players_per_room, players_per_room, players_per_room, players_per_room, players_per_room};
    load.tickets = load.players;
    load.round = 40;
    load.phase = 1;
    return load.line();
}

QString players_line(int per_room, const QString &prefix = QStringLiteral("p"))
{
    QList<QStringList> records;
    records.reserve(per_room * kRoomCount);
    for (int room = 0; room < kRoomCount; ++room) {
        for (int i = 0; i < per_room; ++i)
            records << test::player_record(prefix + QString::number(room) + u'_' + QString::number(i),
                                           kCodes[std::size_t(room)], 1000 + (i * 7919) % 3000,
                                           i % 4 == 0 ? QStringLiteral("anna") : QStringLiteral("`"),
                                           i % 5 == 0 ? QStringLiteral("anna") : QStringLiteral("ref"));
    }
    return test::broadcast(QStringLiteral("qz_broadcast_game_players"), records);
}

qint64 peak_rss_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void BM_LoadGameWith5x1000Players(benchmark::State &state)
{
    const QString load = load_line(1000);
    const QString players = players_line(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<BenchClient>();
        state.ResumeTiming();
        c->play(load);
        c->play(players);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGameWith5x1000Players)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RoundWinners1000(benchmark::State &state)
{
    BenchClient c;
    c.play(load_line(1000));
    c.play(players_line(1000));
    c.show_room(R0);
    QList<QStringList> records;
    for (int i = 0; i < 1000; ++i) {
        const int room = i % kRoomCount;
        records << test::win_record(QStringLiteral("p%1_%2").arg(room).arg(i), kCodes[std::size_t(room)], 35, 0);
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (QStringList &r : records)
            r[3] = QString::number(2000 + (round * 31 + r[0].size() * 17) % 900);
        c.play(test::broadcast(QStringLiteral("qz_broadcast_round_winners"), records));
    }
}
BENCHMARK(BM_RoundWinners1000)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_JoinEvents1000(benchmark::State &state)
{
    BenchClient c;
    test::LoadGameLine load;
    load.states = {"0", "0", "0", "0", "0"};
    c.play(load.line());
    c.show_room(R0);
    int batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++batch;
        QList<QStringList> records;
        for (int i = 0; i < 1000; ++i) {
            const int room = i % kRoomCount;
            records << test::join_record(QStringLiteral("j%1_%2").arg(batch).arg(i), kCodes[std::size_t(room)],
                                         i % 3 == 0 ? QStringLiteral("amy") : QStringLiteral("`"),
                                         i % 7 == 0 ? QStringLiteral("anna") : QStringLiteral("ref"));
        }
        const QString line = test::broadcast(QStringLiteral("qz_broadcast_join_game_events"), records);
        // Each broadcast joins a thousand new players to rooms that already
        // hold a thousand.
        for (RoomRecord &r : c.game().rooms) {
            if (r.players->size() > 1000)
                r.players->replace_all(r.players->entries().mid(0, 1000));
            r.players->prepare_index();
        }
        state.ResumeTiming();
        c.play(line);
    }
}
BENCHMARK(BM_JoinEvents1000)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_LeaderSort5000(benchmark::State &state)
{
    QList<PlayerEntry> entries;
    for (int i = 0; i < 5000; ++i)
        entries.append({QStringLiteral("player%1").arg((i * 7919) % 5000), 1000 + (i * 104729) % 4000});
    // Half the room at the start balance, the worst case for name ties.
    for (int i = 0; i < 5000; i += 2)
        entries[i].balance = 2000;
    PlayersList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.replace_all(entries);
        state.ResumeTiming();
        list.sort_for_leaders();
        benchmark::DoNotOptimize(list.at(0));
    }
}
BENCHMARK(BM_LeaderSort5000)->Unit(benchmark::kMicrosecond);

void BM_PeakMemoryWith5000Players(benchmark::State &state)
{
    for (auto _ : state) {
        BenchClient c;
        c.play(load_line(1000));
        c.play(players_line(1000));
        state.counters["peak_rss_MB"] = double(peak_rss_kb()) / 1024.0;
        state.counters["players"] = double(c.game().room(R0).players->size() * kRoomCount);
    }
}
BENCHMARK(BM_PeakMemoryWith5000Players)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the full house --------------------------------------------------------

constexpr int kFullRoom = 1000;
// The player sits in the 5-token room.
constexpr int kMyRoom = R5;

QString house_name(int room, int i)
{
    return QStringLiteral("p%1_%2").arg(room).arg(i);
}

// Every room's players, the player "anna" among the 5-token room's, with
// balances that tie in places.
QString full_house_players(int per_room, const QList<int> &rooms = {R0, R5, R10, R25, R100})
{
    QList<QStringList> records;
    for (int room : rooms) {
        for (int i = 0; i < per_room; ++i) {
            const QString name = room == kMyRoom && i == 0 ? QStringLiteral("anna") : house_name(room, i);
            records << test::player_record(name, kCodes[std::size_t(room)], 1000 + (i * 7919) % 3000,
                                           i % 4 == 0 ? QStringLiteral("anna") : QStringLiteral("`"),
                                           i % 5 == 0 ? QStringLiteral("anna") : QStringLiteral("ref"));
        }
    }
    return test::broadcast(QStringLiteral("qz_broadcast_game_players"), records);
}

// A client at the full house: the game loaded with its players, the player
// seated at the 5-token room's table, the lobby showing that room's tab.
struct FullHouse {
    BenchClient c;

    explicit FullHouse(const QString &states = QStringLiteral("1"), const QList<int> &filled = {R0, R5, R10, R25, R100})
    {
        test::LoadGameLine load;
        load.states.fill(states);
        for (int room : filled)
            load.players[std::size_t(room)] = kFullRoom;
        load.tickets = load.players;
        load.round = 40;
        load.phase = 1;
        load.bet_seconds = 600;
        c.play(load.line());
        c.play(full_house_players(kFullRoom, filled));
        sit_at_table();
    }

    void sit_at_table()
    {
        GameState &g = c.game();
        g.joined_room = room_info(kMyRoom).code.toString();
        Q_EMIT g.joined_room_changed();
        c.play(QStringLiteral("qz_join_game_responce&0&E77&95"));
        c.client->windows().roulette->resize(1240, 760);
        c.show_room(kMyRoom);
    }
};

// The join events that fill a room, in one line, into the player's room
// while tickets are on sale (the other four rooms are full already).
void BM_FullHouseJoinBurst(benchmark::State &state)
{
    FullHouse h(QStringLiteral("0"), {R0, R10, R25, R100});
    QList<QStringList> joins, exits;
    for (int i = 0; i < kFullRoom; ++i) {
        const QString name = house_name(kMyRoom, i + 1);
        joins << test::join_record(name, kCodes[kMyRoom], i % 3 == 0 ? QStringLiteral("amy") : QStringLiteral("`"),
                                   i % 7 == 0 ? QStringLiteral("anna") : QStringLiteral("ref"));
        exits << test::exit_record(name, kCodes[kMyRoom]);
    }
    const QString join_line = test::broadcast(QStringLiteral("qz_broadcast_join_game_events"), joins);
    const QString exit_line = test::broadcast(QStringLiteral("qz_broadcast_exit_game_events"), exits);
    h.c.play(test::broadcast(QStringLiteral("qz_broadcast_join_game_events"), {test::join_record(QStringLiteral("anna"), kCodes[kMyRoom])}));
    for (auto _ : state) {
        h.c.play(join_line);
        state.PauseTiming();
        h.c.play(exit_line);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullHouseJoinBurst)->Unit(benchmark::kMillisecond)->Iterations(20);

// The server broadcasts each join as it happens: one record a line, a
// thousand lines to fill a room. The CPU time is per line.
void BM_FullHouseJoinOneByOne(benchmark::State &state)
{
    FullHouse h(QStringLiteral("0"), {R0, R10, R25, R100});
    QStringList joins;
    QList<QStringList> exits;
    for (int i = 0; i < kFullRoom; ++i) {
        const QString name = house_name(kMyRoom, i + 1);
        joins << test::broadcast(QStringLiteral("qz_broadcast_join_game_events"),
                                 {test::join_record(name, kCodes[kMyRoom], i % 3 == 0 ? QStringLiteral("amy") : QStringLiteral("`"))});
        exits << test::exit_record(name, kCodes[kMyRoom]);
    }
    const QString exit_line = test::broadcast(QStringLiteral("qz_broadcast_exit_game_events"), exits);
    int next = 0;
    for (auto _ : state) {
        h.c.play(joins[next++]);
        if (next == joins.size()) {
            state.PauseTiming();
            h.c.play(exit_line);
            next = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FullHouseJoinOneByOne)->Unit(benchmark::kMillisecond)->Iterations(200);

// Every player of the house among a round's winners, with new balances that
// re-rank every room.
QString house_winners_line(int round)
{
    QList<QStringList> records;
    for (int room = 0; room < kRoomCount; ++room) {
        for (int i = 0; i < kFullRoom; ++i) {
            const QString name = room == kMyRoom && i == 0 ? QStringLiteral("anna") : house_name(room, i);
            records << test::win_record(name, kCodes[std::size_t(room)], 35, 1000 + (i * 7919 + round * 104729) % 3000);
        }
    }
    return test::broadcast(QStringLiteral("qz_broadcast_round_winners"), records);
}

void BM_FullHouseRoundWinners(benchmark::State &state)
{
    FullHouse h;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const QString line = house_winners_line(round);
        state.ResumeTiming();
        h.c.play(line);
    }
}
BENCHMARK(BM_FullHouseRoundWinners)->Unit(benchmark::kMillisecond)->Iterations(20);

// The close of a round at the full house, as the server sends it: the stop,
// the number's announcement, then every player among the winners.
void BM_FullHouseRoundClose(benchmark::State &state)
{
    FullHouse h;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const QString line = house_winners_line(round);
        h.c.play(QStringLiteral("qz_round_start&%1").arg(round));
        state.ResumeTiming();
        h.c.play(QStringLiteral("qz_round_stop&%1&%2").arg(round).arg(round % 37));
        h.c.play(QStringLiteral("qz_before_round_winners&%1").arg(round));
        h.c.play(line);
    }
}
BENCHMARK(BM_FullHouseRoundClose)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every player's bets of a round in one broadcast, one to three bets each.
void BM_FullHousePlayersBets(benchmark::State &state)
{
    FullHouse h;
    QList<QStringList> records;
    for (int room = 0; room < kRoomCount; ++room) {
        for (int i = 0; i < kFullRoom; ++i) {
            const QString name = room == kMyRoom && i == 0 ? QStringLiteral("anna") : house_name(room, i);
            QString bets = QStringLiteral("<%1>%2</%1>").arg(i % 37).arg(1 + i % 5);
            if (i % 2 == 0)
                bets += QStringLiteral("<145>%1</145>").arg(1 + i % 3);
            if (i % 3 == 0)
                bets += QStringLiteral("<%1>2</%1>").arg(37 + i % 100);
            records << QStringList{name, kCodes[std::size_t(room)], bets, QStringLiteral("1765541299.%1").arg(i % 1000)};
        }
    }
    const QString line = test::broadcast(QStringLiteral("qz_broadcast_players_bets"), records);
    for (auto _ : state)
        h.c.play(line);
}
BENCHMARK(BM_FullHousePlayersBets)->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole house logging in, in one broadcast.
void BM_FullHouseLoginEvents(benchmark::State &state)
{
    FullHouse h;
    QList<QStringList> records;
    for (int room = 0; room < kRoomCount; ++room) {
        for (int i = 0; i < kFullRoom; ++i)
            records << QStringList{house_name(room, i)};
    }
    const QString line = test::broadcast(QStringLiteral("qz_broadcast_login_events"), records) +
                         QStringLiteral("&5001");
    for (auto _ : state)
        h.c.play(line);
}
BENCHMARK(BM_FullHouseLoginEvents)->Unit(benchmark::kMillisecond)->Iterations(20);

// The game data and every player of the house, as the server sends them
// after a login.
void BM_FullHouseGameLoad(benchmark::State &state)
{
    test::LoadGameLine load;
    load.players = {kFullRoom, kFullRoom, kFullRoom, kFullRoom, kFullRoom};
    load.tickets = load.players;
    load.round = 40;
    load.phase = 1;
    const QString load_line = load.line();
    const QString players = full_house_players(kFullRoom);
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<BenchClient>();
        state.ResumeTiming();
        c->play(load_line);
        c->play(players);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullHouseGameLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
