#pragma once

#include "core/game/table_model.h"

#include <QObject>
#include <QString>

class QTimer;

namespace dk {

class ClientCore;
class GameState;

// The round timer's words: R is "Round 12 of 300"; the game is extended once
// the round number passes the rounds of the game.
QString round_name(int current_round, int rounds_per_game);
bool is_extended_game(int current_round, int rounds_per_game);

// One tick of the round timer on the whole game picture: the tag drops by
// 250, and the lobby's headline and round labels, the dashboard and (for a
// joined room running or over) the table's lines and semaphore are re-worded.
// Returns true when the count-down has ended.
bool apply_round_tick(GameState &g, int bets_state);

// One tick of a before-game or auto-close count-down. Returns true when it
// has just ended.
bool apply_countdown_tick(Countdown &c);

// Black lamps turn yellow and yellow lamps black; other colours stay.
void apply_semaphore_flash(TableModel &t);
// White win labels turn black and black ones white.
void apply_win_flash(TableModel &t);

// The table's semaphore: "off" also ends any flashing.
void set_semaphore(TableModel &t, Semaphore colour);

// The table's seven timers (the unconfirmed-bets flash belongs to the bets),
// following the table model: a handler starts a count-down or a flash in the
// model and the timers run it with intervals the settings scale. Every tick
// is a public slot, so tests can drive the clocks tick by tick.
class TableClock : public QObject {
    Q_OBJECT
public:
    explicit TableClock(ClientCore &core, QObject *parent = nullptr);

    QTimer *round_timer = nullptr;
    QTimer *before_game_timer = nullptr;
    QTimer *auto_close_timer = nullptr;
    QTimer *semaphore_flash_timer = nullptr;
    QTimer *last_landed_number_flash_timer = nullptr;
    QTimer *you_win_flash_timer = nullptr;

    // Starts and stops the timers as the model says.
    void sync();

public Q_SLOTS:
    void round_tick();
    void before_game_tick();
    void auto_close_tick();
    void semaphore_flash_tick();
    void landed_flash_tick();
    void win_flash_tick();

Q_SIGNALS:
    // The landed number's frame on the board must toggle.
    void landed_frame_toggled();
    // The auto-close count-down ran out: the table window closes.
    void auto_close_expired();

private:
    QTimer *make_timer(const char *name, int nominal_ms, void (TableClock::*tick)());
    void emit_table();

    ClientCore &core_;
};

} // namespace dk
