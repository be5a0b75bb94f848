#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QThreadPool>

class QTimer;

namespace dk {

class ClientCore;
class LineFields;
class GameState;
class TableClock;

// The handlers of this subsystem's incoming messages. Made once per client;
// binds each of its message names to the client's dispatcher. Also holds the
// requests the player makes (join, exit), the refresh operations the room
// views need after a players list changed, and the server clock.
class GameHandlers : public QObject {
    Q_OBJECT
public:
    explicit GameHandlers(ClientCore &core);
    ~GameHandlers() override;

    // Joining: the room must sell tickets or run, and the player must afford
    // its ticket (a Fun Room credit, or the room's price in deposits).
    bool room_open_for_joining(int room) const;
    bool has_funds_for(int room) const;
    // Marks the room joined, hides the join buttons and asks the server.
    void request_join(int room);
    // The player leaves the joined game from the table (after any question):
    // placed bets are withdrawn and the server is asked.
    void request_exit();

    // Re-sorts every room selling tickets or running, fills its leaders, the
    // player's rank and neighbours, and renews the winnings from fans. Call
    // it after changing players lists (a bets broadcast does).
    void refresh_active_leaders(const QString &money_word = QStringLiteral("tokens"));

    TableClock &clock() { return *clock_; }
    // The connection is gone: the server clock and every count-down and
    // flash of the lobby and the table stop where they stand.
    void stop_clocks();
    QTimer *server_time_timer = nullptr;

public Q_SLOTS:
    // One second of the server clock.
    void server_clock_tick();

private:
    // Game load (game_load.cpp)
    void on_load_game(const QString &line);
    void on_game_players(const QString &line);
    // Game phases (game_phases.cpp)
    void on_before_game(const QString &line);
    void on_start_game(const QString &line);
    void on_end_game(const QString &line);
    void on_after_game(const QString &line);
    void on_forced_exit(const QString &line);
    void save_room_log(int room);
    // Rounds (round_phases.cpp)
    void on_round_start(const QString &line);
    void on_round_stop(const QString &line);
    void on_before_round_winners(const QString &line);
    void on_round_winners(const QString &line);
    void on_after_round_winners(const QString &line);
    // Join and exit (join_exit.cpp)
    void on_join_response(const QString &line);
    void on_join_events(const QString &line);
    void on_exit_response(const QString &line);
    void on_exit_events(const QString &line);
    void on_earnings(const QString &line);

    // Refresh operations the handlers share.
    void refresh_leaders(int room);
    void refresh_rank_and_neighbours();
    void refresh_last_join(int room);
    void reset_last_join(int room);
    void refresh_ticket_panels_and_counts();
    void refresh_player_counts();
    void refresh_fan_winnings(const QString &money_word);
    void reset_landed_history();
    void push_landed_number(const QString &number);
    void copy_history_to_table();
    void log_to_running_rooms(const QString &text);
    void start_auto_close(int seconds, int countdown_ms);
    void set_round_searches(bool enabled);
    void show_join_buttons(bool only_open_rooms);
    // The new deposits balance of a join or exit response.
    void take_deposits(const LineFields &f, qsizetype field);
    QString me() const;
    // Asks for the picture of a player whose avatar digest is new here.
    void ensure_avatar(const QString &player, QStringView digest);

    ClientCore &core_;
    GameState &g_;
    TableClock *clock_ = nullptr;
    // Writes the saved game logs, so that the table never waits for the
    // disk; its end waits for the last of them.
    QThreadPool log_writer_;
};

} // namespace dk
