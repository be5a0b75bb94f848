#pragma once

#include "core/game/players_list.h"
#include "core/game/room_logs.h"
#include "core/game/rooms.h"
#include "core/net/wire_text.h"
#include "core/table/bet_catalogue.h"

#include <QObject>
#include <QString>

#include <array>

namespace dk {

struct LeaderSlot {
    QString name = kEmptyMarkerText;
    QString lover = kEmptyMarkerText;
    qint64 balance = 0;
};

// One room's game, as the server last described it.
struct RoomRecord {
    QString room_state;                      // "0" tickets, "1" running, "2" over, "3" canceled
    QString room_game_mode = QStringLiteral("0"); // "0" Keepers, "1" Dasher
    int room_players = 0;
    int room_tickets = 0;
    // keeper 1..3 percent of the pool; winners, system, referrals percent of sales
    std::array<int, 6> prize_split = {50, 35, 15, 80, 10, 10};
    double winners_pool = 0;
    double system_amount = 0;
    double referrals_amount = 0;
    std::array<double, 3> keeper_prize = {0, 0, 0};
    std::array<LeaderSlot, 3> leaders;
    QString last_join_player = kEmptyMarkerText;
    PlayersList *players = nullptr; // owned by GameState
};

// The player's dashboard counters.
struct DashboardCounters {
    int total_referrals = 0;
    int active_referrals = 0;
    double referral_earnings = 0;
    int total_fans = 0;
    int active_fans = 0;
};

// The whole picture of the server-driven game. Only the game message handlers
// (and the join buttons) write it; views read it and follow its signals.
class GameState : public QObject {
    Q_OBJECT
public:
    explicit GameState(QObject *parent = nullptr);

    // game_info
    QString game_id;
    QString last_game_time = QStringLiteral("00:00:00");
    QString game_start_time = QStringLiteral("00:00:00");
    QString play_time_text = QStringLiteral("00:00:00");
    QString server_time_text = QStringLiteral("00:00:00");
    int game_start_moment = 0; // seconds of the day
    qint64 server_moment = 0;  // seconds of the day, may run past midnight
    qint64 play_duration = 0;  // seconds
    int start_balance = 2000;
    int end_balance = 5000;
    int rounds_per_game = 300;
    int current_round = 0;
    int last_game_offset_seconds = 0;
    int bet_seconds = 0;
    int result_seconds = 0;
    int pause_seconds = 0;
    int round_seconds_left = 0;
    int round_phase = 0; // 0 none, 1 bets open, 2 bets closed
    int users_online = 0;
    QString last_landed_number = kEmptyMarkerText;
    double bets_stamp_floor = 0;
    BetLimits bet_limits = BetLimits::defaults();
    std::array<bool, 3> load_flags = {false, false, false};

    // Settings the operator sends with the game data.
    QString notification_text = kEmptyMarkerText;
    int forced_logout_seconds = 30;
    QString help_url = kEmptyMarkerText;
    QString server_status_url;
    std::array<QString, 4> top_up_card_urls = {kEmptyMarkerText, kEmptyMarkerText, kEmptyMarkerText, kEmptyMarkerText};
    int minimum_withdrawal = 0;
    QStringList currency_types;
    int srs_refresh_seconds = 0;

    std::array<RoomRecord, kRoomCount> rooms;
    RoomLogs logs;

    // The player's own game.
    QString joined_room = kEmptyMarkerText;
    QString my_entry_id;
    bool exit_without_confirmation = false;
    int round_win_status = 0; // 0 nothing yet, 1 won, 2 had confirmed bets and no win
    DashboardCounters dashboard;

    RoomRecord &room(int index) { return rooms[std::size_t(index)]; }
    const RoomRecord &room(int index) const { return rooms[std::size_t(index)]; }
    bool has_joined() const { return !is_empty_marker(joined_room) && !joined_room.isEmpty(); }
    // The joined room's index, or -1.
    int joined_room_index() const;
    bool any_room_in(QStringView state) const;
    bool every_room_over() const; // every state "2" or "3"

Q_SIGNALS:
    // The game phases, emitted by the handlers once a message's state changes
    // are stored, so other subsystems can follow without the handlers knowing
    // them.
    void game_loaded();
    void game_players_loaded();
    void before_game();
    void game_started();
    void round_started();
    void round_stopped();
    void round_winners_done();
    void game_ended(int room);
    void after_game();
    void forced_exit();

    void joined_room_changed();
    // A room's player count changed (join and exit broadcasts).
    void room_players_changed();
    void leaders_changed(int room);
    void dashboard_changed();
    void limits_changed();
    void landed_number_pushed(const QString &number);
    // Players' balances changed outside the game handlers (the players-bets
    // broadcast): the leaders of the active rooms, the rank and the
    // dashboard winnings should be renewed.
    void active_leaders_refresh_requested();
};

} // namespace dk
