#pragma once

#include "core/game/player_place.h"
#include "core/game/players_list.h"
#include "core/game/room_logs.h"
#include "core/game/rooms.h"
#include "core/game/table_model.h"
#include "core/net/wire_text.h"
#include "core/table/bet_catalogue.h"

#include <QObject>
#include <QString>

#include <array>

namespace dk {

// The pages of a room's game-information notebook (the room's, its All Rooms
// twin's and the table's copy).
inline const QString kPageTicketSales = QStringLiteral("ticket_sales");
inline const QString kPageKeepers = QStringLiteral("keepers");
inline const QString kPageDasher = QStringLiteral("dasher");
inline const QString kPageNoGame = QStringLiteral("no_game");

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

    // How the lobby shows the room. The ticket panel shows the counts of its
    // last refresh, not the live ones.
    int shown_players = 0;
    int shown_tickets = 0;
    LeaderSlot last_join; // the Last Join group; no player is the empty look
    QString page = kPageTicketSales;      // ntbk_game_info_rX
    QString twin_page = kPageTicketSales; // its All Rooms twin
    bool tab_visible = true;
    bool twin_visible = true;
    bool players_panel_visible = true;
    bool join_visible = true;
    QString game_info_text = QStringLiteral(" Start: 2000 | End: 5000 | Rounds: 300");

    bool is_running() const { return room_state == u"1"; }
    bool is_selling_tickets() const { return room_state == u"0"; }
    bool is_active() const { return is_selling_tickets() || is_running(); } // "0" or "1"
};

// The player's dashboard counters.
struct DashboardCounters {
    int total_referrals = 0;
    int active_referrals = 0;
    double referral_earnings = 0;
    int total_fans = 0;
    int active_fans = 0;

    // The texts of the game and round labels ("-" between games) and the
    // winnings from fans with the money word they were last shown with.
    QString game_info = QStringLiteral("-");
    QString round_info = QStringLiteral("-");
    QString round_timer = QStringLiteral("-");
    double winnings_from_fans = 0;
    QString winnings_money_word = QStringLiteral("tokens");
    QString info_page = QStringLiteral("Info");
};

// The colour of the lobby's round labels while the round timer runs.
enum class RoundLabelColour { Normal, Lime, Red };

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

    // The lobby's headline, status-bar panels and round panel.
    QString headline;                         // pnl_game_info
    std::array<QString, 7> status_texts = {
        QStringLiteral("Real Players: -"),     QStringLiteral("Fun Players: -"), QStringLiteral("Users: -"),
        QStringLiteral("Last Game: 00:00:00"), QStringLiteral("Current Game: 00:00:00"),
        QStringLiteral("Play: 00:00:00"),      QStringLiteral("Server: 00:00:00")};
    QString round_label_text;                 // lbl_current_round
    QString round_timer_text;                 // lbl_round_timer
    RoundLabelColour round_label_colour = RoundLabelColour::Normal;
    // The last 13 landed numbers, newest first ("" where none yet), and the
    // big label's text.
    std::array<QString, 13> landed_history;
    QString landed_display;

    // The table window's round presentation (its timers run from here).
    TableModel table;

    RoomRecord &room(int index) { return rooms[std::size_t(index)]; }
    const RoomRecord &room(int index) const { return rooms[std::size_t(index)]; }
    bool has_joined() const { return !is_empty_marker(joined_room) && !joined_room.isEmpty(); }
    // The joined room's index, or -1.
    int joined_room_index() const;
    // The joined room's record, or null.
    const RoomRecord *joined_record() const;
    bool joined_room_in(QStringView state) const;
    bool any_room_in(QStringView state) const;
    bool every_room_over() const; // every state "2" or "3"

    // Writes a status-bar panel and tells the lobby.
    void set_status(int panel, const QString &text);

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
    // The server accepted the player's join (the table has been set up).
    void game_joined();
    void leaders_changed(int room);
    void dashboard_changed();
    void limits_changed();
    void landed_number_pushed(const QString &number);
    // Players' balances changed outside the game handlers (the players-bets
    // broadcast): the leaders of the active rooms, the rank and the
    // dashboard winnings should be renewed.
    void active_leaders_refresh_requested();

    // The lobby's views: the rooms' tabs, pages, buttons and ticket panels;
    // the Last Join group of a room; the headline, round labels and number
    // history; one status panel.
    void rooms_changed();
    void last_join_changed(int room);
    void lobby_changed();
    void status_changed(int panel);
    // The round panel's visibility rule must be applied now.
    void round_panel_check();
    // The lobby shows the All Rooms tab.
    void all_rooms_selected();

    // The table window's presentation changed (TableModel), its board must
    // show the last landed number, it must come up, or its copy of the
    // number history was renewed.
    void table_changed();
    void table_mark_landed();
    void table_show_requested();
    // The player leaves the game from the table: placed bets are withdrawn
    // before the exit request goes.
    void leaving_game();

    // Windows of other subsystems that follow the game.
    void history_searches_enabled(bool enabled);
    void statistics_reset();
    void notification_requested(const QString &text);
    void help_available(bool available);
    void my_account_available(bool available);
    void rng_requested(const QString &k1, const QString &k2, const QString &seed, const QString &game_id);
};

} // namespace dk
