#pragma once

#include "core/game/player_place.h"

#include <QString>

#include <array>

namespace dk {

// A count-down as the table's timers keep it: the remaining nominal
// milliseconds (whatever the real tick interval) and the range of its
// progress bar.
struct Countdown {
    int tag_ms = 0;
    int maximum = 0; // seconds, the progress bar's maximum
    bool running = false;

    void start(int ms, int max_seconds = 0)
    {
        tag_ms = ms;
        maximum = max_seconds;
        running = true;
    }
    void stop() { running = false; }
};

// The four lamps around the board.
enum class Semaphore : int { Off = 0, Green = 1, Yellow = 2, Red = 3 };

// What the table window shows of the round, so the handlers and the timers
// decide it without the window and the window only renders it.
struct TableModel {
    QString caption = QStringLiteral("Dasher-Keepers Roulette");
    QString round_info_top = QStringLiteral("Round 0 | Place your bets | Bets closing in 0 sec");
    QString round_info_bottom = QStringLiteral("You can quit the roulette table now or wait for auto close");
    QString room_name;  // lbl_room_name_r
    QString start_game; // lbl_start_game_r
    QString server_time = QStringLiteral("00:00:00");

    // ntbk_roulette: "before_game", "game" or "auto_close"
    QString page = QStringLiteral("before_game");
    bool notebook_visible = true;
    QString game_info_page = QStringLiteral("ticket_sales"); // ntbk_game_info_r
    // The board and the bet commands are switched by the game's phases and,
    // in between, by the bets themselves (a confirmation closes the board).
    // The window applies a value when a phase set it again (its serial grew).
    bool board_enabled = false;
    bool bets_commands_visible = true;
    int board_serial = 0;
    int commands_serial = 0;

    void set_board_enabled(bool on)
    {
        board_enabled = on;
        ++board_serial;
    }
    void set_bets_commands_visible(bool on)
    {
        bets_commands_visible = on;
        ++commands_serial;
    }

    Semaphore semaphore = Semaphore::Off;
    bool semaphore_flashing = false;

    QString winning_status = QStringLiteral("Last Win");
    qint64 winnings = 0;        // lbl_winnings' tag: the last win
    bool win_flashing = false;
    bool win_labels_black = false; // the win flash's dark half

    bool landed_flashing = false;
    int my_rank = 0;
    // The player's own end of the game (place and prize); empty until then.
    QString my_result;
    LeaderSlot top_neighbor;
    LeaderSlot bottom_neighbor;

    // The copy of the lobby's number history, renewed at join and when the
    // joined room's round stops.
    std::array<QString, 13> history;
    QString history_display;

    Countdown round;
    Countdown before_game;
    Countdown auto_close;
};

} // namespace dk
