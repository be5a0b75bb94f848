#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

namespace dk {

class ClientCore;

// One of the administrator's virtual players.
struct VirtualPlayer {
    QString login_name;    // "1", "3", ..., "99"
    QString player_name;   // given by the server at login
    QString player_id;     // given by the server at login
    QString game_entry_id; // the seat of the current game
};

// The gap between two virtual players' bets of a round: the fifty bets
// spread evenly over the first three quarters of the bet window, so that
// the last one still lands whatever window the server uses, and never more
// than 700 ms apart. A window that is not known keeps the 700 ms.
int virtual_bet_spacing_ms(int bet_seconds);

// Fifty automated players an administrator runs from this client: they log
// in when activated, join every Fun Room game announced while they are
// active, place two random bets in every round and leave after the game.
// Joins and bets are spread by two timers, one player per tick.
class VirtualPlayers : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 50;
    static constexpr int kBetSpacingMs = 700;
    // What their logins send in place of a password digest and this
    // machine's identifiers; the reference server creates their accounts
    // with them (server/README.md).
    static const QString kPassword;
    static const QString kMachineBios;
    static const QString kMachineDisk;

    explicit VirtualPlayers(ClientCore &core);

    // The check box: activation logs them in, deactivation takes them out of
    // the game and logs them out.
    void set_active(bool active);
    bool active() const { return active_; }
    bool in_game() const { return in_game_; }
    const std::array<VirtualPlayer, kCount> &players() const { return players_; }

    // "qz_virtual_user_login_responce" and "qz_virtual_join_game_responce".
    void on_login_response(const QString &line);
    void on_join_response(const QString &line);

    // The bet codes the players draw, 0 to 155 each; tests fix them.
    std::function<int()> draw_bet_code;

    QTimer join_timer; // virtual_players_join_game_timer
    QTimer bet_timer;  // virtual_player_place_bets_timer
    int join_counter = 0;
    int bet_counter = 0;

Q_SIGNALS:
    void log_cleared();
    void logged(const QStringList &lines);
    // The check box is locked while they join a game.
    void switch_enabled_changed(bool enabled);

private:
    void activate();
    void deactivate();
    void leave_game();
    void before_game();
    void round_started();
    void join_tick();
    void bet_tick();
    void set_switch_enabled(bool enabled);
    bool fun_room_in(QStringView state) const;

    ClientCore &core_;
    std::array<VirtualPlayer, kCount> players_;
    bool active_ = false;
    bool in_game_ = false;
    bool switch_enabled_ = true;
};

} // namespace dk
