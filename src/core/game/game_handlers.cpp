/*
 * Wires each incoming game message to its GameHandlers member and holds the helpers those handlers
 * share. The constructor builds the server clock timer, binds every message name through the
 * dispatcher, and re-ranks rooms whenever GameState asks. State lives in GameState and the
 * session: each helper changes it, then emits the GameState signal naming what changed, so views
 * re-read only that part. Leaders refresh as a chain: refresh_active_leaders re-sorts each active
 * room, refresh_leaders recomputes the player's rank when the room is the joined one, and the fan
 * winnings are renewed once at the end.
 */
#include "core/game/game_handlers.h"

#include "core/game/game_state.h"
#include "core/game/game_texts.h"
#include "core/game/line_fields.h"
#include "core/game/room_rules.h"
#include "core/game/table_clock.h"
#include "core/session/client_core.h"

#include <QTimer>

namespace dk {

GameHandlers::GameHandlers(ClientCore &core)
    : core_(core)
    , g_(core.game)
{
    // With a single thread, saved game logs are written one at a time rather than several files at
    // once.
    log_writer_.setMaxThreadCount(1);
    clock_ = new TableClock(core, this);
    server_time_timer = new QTimer(this);
    server_time_timer->setObjectName(QStringLiteral("server_time_timer"));
    // The timer is only built here; on_load_game starts it once server_moment has been read.
    server_time_timer->setInterval(core.settings.interval(1000));
    connect(server_time_timer, &QTimer::timeout, this, &GameHandlers::server_clock_tick);

    // Each message name gets a lambda that calls the member through its pointer with the whole
    // received line.
    auto bind = [this](QStringView name, void (GameHandlers::*handler)(const QString &)) {
        core_.dispatcher.on(name, [this, handler](const QString &line) { (this->*handler)(line); });
    };
    bind(u"qz_load_game_responce", &GameHandlers::on_load_game);
    bind(u"qz_broadcast_game_players", &GameHandlers::on_game_players);
    bind(u"qz_before_game", &GameHandlers::on_before_game);
    bind(u"qz_start_game", &GameHandlers::on_start_game);
    bind(u"qz_join_game_responce", &GameHandlers::on_join_response);
    bind(u"qz_broadcast_join_game_events", &GameHandlers::on_join_events);
    bind(u"qz_exit_game_responce", &GameHandlers::on_exit_response);
    bind(u"qz_broadcast_exit_game_events", &GameHandlers::on_exit_events);
    bind(u"qz_round_start", &GameHandlers::on_round_start);
    bind(u"qz_round_stop", &GameHandlers::on_round_stop);
    bind(u"qz_before_round_winners", &GameHandlers::on_before_round_winners);
    bind(u"qz_broadcast_round_winners", &GameHandlers::on_round_winners);
    bind(u"qz_after_round_winners", &GameHandlers::on_after_round_winners);
    bind(u"qz_end_game", &GameHandlers::on_end_game);
    bind(u"qz_after_game", &GameHandlers::on_after_game);
    bind(u"qz_get_player_earnings_responce", &GameHandlers::on_earnings);
    bind(u"qz_force_all_players_exit_game", &GameHandlers::on_forced_exit);

    // Balances that change outside these handlers (other players' bets)
    // re-rank the rooms too.
    connect(&g_, &GameState::active_leaders_refresh_requested, this, [this] { refresh_active_leaders(); });
}

// Destroying log_writer_ waits, as QThreadPool's destructor does, for any log file still queued.
GameHandlers::~GameHandlers() = default;

// Besides the server timer, the round, before-game and auto-close count-downs and the three flash
// flags of the table all stop, followed by a single table_changed.
void GameHandlers::stop_clocks()
{
    server_time_timer->stop();
    TableModel &t = g_.table;
    t.round.stop();
    t.before_game.stop();
    t.auto_close.stop();
    t.semaphore_flashing = false;
    t.landed_flashing = false;
    t.win_flashing = false;
    Q_EMIT g_.table_changed();
}

QString GameHandlers::me() const
{
    return core_.session.my_player_name;
}

void GameHandlers::ensure_avatar(const QString &player, QStringView digest)
{
    // Most players have no picture: their digest is the empty marker, and
    // the cache has nothing to check.
    if (digest.isEmpty() || is_empty_marker(digest))
        return;
    core_.avatars.ensure_avatar(player, digest.toString());
}

// ---- joining and leaving -------------------------------------------------

bool GameHandlers::room_open_for_joining(int room) const
{
    // The range check comes before g_.room, which is indexed by room number.
    return room >= 0 && room < kRoomCount && g_.room(room).is_active();
}

bool GameHandlers::has_funds_for(int room) const
{
    // The Fun Room takes one credit per ticket; every other room compares deposits with its ticket
    // price.
    if (room == R0)
        return core_.session.fun_room_credit >= 1;
    return core_.session.deposits_balance >= room_info(room).price;
}

void GameHandlers::request_join(int room)
{
    if (room < 0 || room >= kRoomCount)
        return;
    const QString code = room_info(room).code.toString();
    // The room counts as joined before the server answers, and every join button is hidden, so no
    // second join can be asked while this one is pending.
    g_.joined_room = code;
    for (RoomRecord &r : g_.rooms)
        r.join_visible = false;
    Q_EMIT g_.rooms_changed();
    Q_EMIT g_.joined_room_changed();
    core_.send(request_line(u"qz_join_game&", {code, core_.session.my_player_id, QStringLiteral("1")}));
}

void GameHandlers::request_exit()
{
    if (!g_.has_joined())
        return;
    // The auto-close count-down is stopped first so it cannot fire while the exit is under way.
    g_.table.auto_close.stop();
    Q_EMIT g_.table_changed();
    Q_EMIT g_.leaving_game();
    core_.send(request_line(u"qz_exit_game&", {g_.my_entry_id}));
}

void GameHandlers::show_join_buttons(bool only_open_rooms)
{
    // With only_open_rooms false every room shows its button; with true only rooms selling tickets
    // or running do.
    for (RoomRecord &r : g_.rooms)
        r.join_visible = !only_open_rooms || r.is_active();
}

void GameHandlers::take_deposits(const LineFields &f, qsizetype field)
{
    // A field that is not a decimal leaves the balance and its text as they were, and nothing is
    // emitted.
    const auto value = f.decimal(field);
    if (!value)
        return;
    // The cashier shows the server's text as it came.
    core_.session.deposits_balance = *value;
    core_.session.deposits_text = f[field];
    Q_EMIT core_.session.balances_changed();
}

void GameHandlers::on_earnings(const QString &line)
{
    const LineFields f(line);
    const auto winnings = f.decimal(1);
    if (!winnings)
        return;
    // Both fields must parse before anything is stored, so a bad referrals field leaves the
    // winnings untouched as well.
    const auto referrals = f.decimal(2);
    if (!referrals)
        return;
    SessionState &s = core_.session;
    s.winnings_balance = *winnings;
    s.winnings_text = f[1];
    s.referrals_balance = *referrals;
    s.referrals_text = f[2];
    Q_EMIT s.balances_changed();
}

// ---- the server clock ----------------------------------------------------

void GameHandlers::server_clock_tick()
{
    // server_moment counts seconds, one per tick. Play time is recomputed only while some room is
    // in state "1": a start moment of 36000 and a server moment of 36125 give a play duration of
    // 125 seconds.
    ++g_.server_moment;
    const QString now = format_time_of_day(g_.server_moment);
    g_.set_status(6, QStringLiteral("Server: ") + now);
    g_.table.server_time = now;
    if (g_.any_room_in(u"1")) {
        g_.play_duration = g_.server_moment - g_.game_start_moment;
        g_.set_status(5, QStringLiteral("Play: ") + format_time_of_day(g_.play_duration));
    }
    Q_EMIT g_.table_changed();
}

// ---- refresh operations --------------------------------------------------

void GameHandlers::refresh_leaders(int room)
{
    // Sorting uses the lovers record; only the joined room also needs the player's rank and
    // neighbours.
    sort_leaders(g_.room(room), core_.lovers);
    Q_EMIT g_.leaders_changed(room);
    if (room == g_.joined_room_index())
        refresh_rank_and_neighbours();
}

void GameHandlers::refresh_rank_and_neighbours()
{
    const RoomRecord *r = g_.joined_record();
    if (!r)
        return;
    TableModel &t = g_.table;
    // The neighbours are the leaders directly above and below that rank.
    const int rank = rank_of(*r, me());
    const LeaderSlot top = top_neighbor(*r, rank, core_.lovers);
    const LeaderSlot bottom = bottom_neighbor(*r, rank, core_.lovers);
    auto same = [](const LeaderSlot &a, const LeaderSlot &b) {
        return a.name == b.name && a.lover == b.lover && a.balance == b.balance;
    };
    // Most broadcasts leave the player's place as it was: the table is not
    // rendered again for nothing.
    if (rank == t.my_rank && same(top, t.top_neighbor) && same(bottom, t.bottom_neighbor))
        return;
    t.my_rank = rank;
    t.top_neighbor = top;
    t.bottom_neighbor = bottom;
    Q_EMIT g_.table_changed();
}

void GameHandlers::refresh_active_leaders(const QString &money_word)
{
    // Only rooms selling tickets or running are re-sorted; the fan winnings are renewed once,
    // after all of them.
    for (int i = 0; i < kRoomCount; ++i) {
        if (g_.room(i).is_active())
            refresh_leaders(i);
    }
    refresh_fan_winnings(money_word);
}

void GameHandlers::refresh_fan_winnings(const QString &money_word)
{
    g_.dashboard.winnings_from_fans = winnings_from_fans(g_, me());
    g_.dashboard.winnings_money_word = money_word;
    Q_EMIT g_.dashboard_changed();
}

void GameHandlers::refresh_last_join(int room)
{
    RoomRecord &r = g_.room(room);
    // last_join_player mirrors the slot's name, so that both change together.
    r.last_join = last_join_place(r, core_.lovers);
    r.last_join_player = r.last_join.name;
    Q_EMIT g_.last_join_changed(room);
}

void GameHandlers::reset_last_join(int room)
{
    RoomRecord &r = g_.room(room);
    r.last_join = LeaderSlot{};
    // With no last join, the player text is the empty marker rather than an empty string.
    r.last_join_player = kEmptyMarkerText;
    Q_EMIT g_.last_join_changed(room);
}

void GameHandlers::refresh_ticket_panels_and_counts()
{
    for (int i = 0; i < kRoomCount; ++i)
        refresh_ticket_amounts(g_.room(i), i);
    refresh_player_counts();
    Q_EMIT g_.rooms_changed();
}

void GameHandlers::refresh_player_counts()
{
    qint64 real_players = 0;
    // Rooms from R5 up are summed as real players, in a qint64; R0's count is shown separately as
    // fun players.
    for (int i = R5; i < kRoomCount; ++i)
        real_players += g_.room(i).room_players;
    g_.set_status(0, QStringLiteral("Real Players: ") + QString::number(real_players));
    g_.set_status(1, QStringLiteral("Fun Players: ") + QString::number(g_.room(R0).room_players));
}

void GameHandlers::reset_landed_history()
{
    g_.last_landed_number = kEmptyMarkerText;
    // The history keeps its length; only its labels are blanked.
    g_.landed_history.fill(QString());
    g_.landed_display.clear();
    Q_EMIT g_.lobby_changed();
}

void GameHandlers::push_landed_number(const QString &number)
{
    auto &h = g_.landed_history;
    // Each label moves one slot older and the oldest drops out; the loop runs from the end so that
    // every slot is copied before it is overwritten.
    for (std::size_t i = h.size() - 1; i > 0; --i)
        h[i] = h[i - 1];
    // A text that is no number of the wheel leaves the newest label as it was.
    if (landed_colour(number) != LandedColour::None)
        h[0] = number;
    // When the text was no wheel number, h[0] and h[1] end up equal: with history 7, 12 and text
    // "x", it becomes 7, 7, 12.
    g_.landed_display = h[0];
    Q_EMIT g_.lobby_changed();
}

void GameHandlers::copy_history_to_table()
{
    g_.table.history = g_.landed_history;
    g_.table.history_display = g_.landed_display;
}

void GameHandlers::log_to_running_rooms(const QString &text)
{
    for (int i = 0; i < kRoomCount; ++i) {
        // Only rooms whose game is running get the line.
        if (g_.room(i).is_running())
            g_.logs.append(i, text);
    }
}

void GameHandlers::start_auto_close(int seconds, int countdown_ms)
{
    // While the table closes by itself, leaving asks no question.
    g_.exit_without_confirmation = true;
    TableModel &t = g_.table;
    t.auto_close.start(countdown_ms, seconds);
    t.page = QStringLiteral("auto_close");
    t.notebook_visible = true;
}

void GameHandlers::set_round_searches(bool enabled)
{
    Q_EMIT g_.history_searches_enabled(enabled);
}

} // namespace dk
