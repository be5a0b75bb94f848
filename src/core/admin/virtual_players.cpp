/*
 * Drives fifty scripted accounts through a game, reacting to GameState signals. activate sends one
 * login per player, and on_login_response stores the id and name the server returns. before_game
 * starts join_timer, which sends one Fun Room join per tick, and on_join_response records each
 * seat. round_started starts bet_timer, which sends one two-bet request per tick. after_game or
 * deactivate exits every seated player. The players_ array, indexed by the tick counters, is the
 * state all of these share.
 */
#include "core/admin/virtual_players.h"

#include "core/account/avatar_codec.h"
#include "core/game/line_fields.h"
#include "core/session/client_core.h"

#include <QRandomGenerator>

#include <algorithm>

namespace dk {

const QString VirtualPlayers::kPassword = QStringLiteral("v");
const QString VirtualPlayers::kMachineBios = QStringLiteral("VIRTUAL");
const QString VirtualPlayers::kMachineDisk = QStringLiteral("VIRTUALPLAYERS");

int virtual_bet_spacing_ms(int bet_seconds)
{
    if (bet_seconds <= 0)
        return VirtualPlayers::kBetSpacingMs;
    const qint64 three_quarters_ms = qint64(bet_seconds) * 750;
    // Example: a 20 s window gives 15,000 ms / 50 = 300 ms; a 60 s window gives 900 ms, which is
    // clamped to 700; a 1 s window gives 15 ms.
    return int(std::clamp<qint64>(three_quarters_ms / VirtualPlayers::kCount, 1, VirtualPlayers::kBetSpacingMs));
}

VirtualPlayers::VirtualPlayers(ClientCore &core)
    : draw_bet_code([] { return int(QRandomGenerator::global()->bounded(156)); })
    , core_(core)
{
    join_timer.setObjectName(QStringLiteral("virtual_players_join_game_timer"));
    join_timer.setInterval(core.settings.interval(1000));
    bet_timer.setObjectName(QStringLiteral("virtual_player_place_bets_timer"));
    bet_timer.setInterval(core.settings.interval(kBetSpacingMs));
    connect(&join_timer, &QTimer::timeout, this, &VirtualPlayers::join_tick);
    connect(&bet_timer, &QTimer::timeout, this, &VirtualPlayers::bet_tick);

    GameState &g = core.game;
    connect(&g, &GameState::before_game, this, &VirtualPlayers::before_game);
    connect(&g, &GameState::game_started, this, [this] { set_switch_enabled(true); });
    connect(&g, &GameState::round_started, this, &VirtualPlayers::round_started);
    connect(&g, &GameState::after_game, this, [this] {
        if (in_game_)
            leave_game();
    });
}

void VirtualPlayers::set_active(bool active)
{
    // A call with the current value does nothing, so logins or logouts are never sent twice in a
    // row.
    if (active == active_)
        return;
    active_ = active;
    if (active)
        activate();
    else
        deactivate();
}

void VirtualPlayers::set_switch_enabled(bool enabled)
{
    if (enabled == switch_enabled_)
        return;
    switch_enabled_ = enabled;
    Q_EMIT switch_enabled_changed(enabled);
}

bool VirtualPlayers::fun_room_in(QStringView state) const
{
    return core_.game.room(R0).room_state == state;
}

void VirtualPlayers::activate()
{
    in_game_ = false;
    Q_EMIT log_cleared();
    Q_EMIT logged({QStringLiteral("Activating Virtual Players."), QStringLiteral("Initiate Virtual Players Array.")});
    // Login names are the odd numbers 2(k+1)-1, from "1" for player 0 to "99" for player 49; the
    // other fields start empty until on_login_response fills them.
    for (int k = 0; k < kCount; ++k)
        players_[std::size_t(k)] = {QString::number(2 * (k + 1) - 1), {}, {}, {}};
    Q_EMIT logged({QStringLiteral("Virtual Players Array Done."), QStringLiteral("Initiate Virtual Players Login.")});
    const QString digest = md5_digest(kPassword.toLatin1());
    for (const VirtualPlayer &p : players_)
        core_.send(request_line(u"qz_user_login&", {p.login_name, digest, kMachineBios, kMachineDisk,
                                                    QStringLiteral("0")}));
    Q_EMIT logged({QStringLiteral("Virtual Players Login Done."), QStringLiteral("Virtual Players Activation Done.")});
}

void VirtualPlayers::deactivate()
{
    Q_EMIT logged({QStringLiteral("Deactivating Virtual Players."),
                   QStringLiteral("Initiate Virtual Players Exit Game.")});
    // Joins still to come are not sent for players about to leave.
    join_timer.stop();
    if (in_game_)
        leave_game();
    Q_EMIT logged({QStringLiteral("Virtual Players Exit Game Done."),
                   QStringLiteral("Initiate Virtual Players Logout.")});
    // Only players the server gave an id are logged out, but every player's id, name and seat are
    // cleared regardless.
    for (VirtualPlayer &p : players_) {
        if (!p.player_id.isEmpty())
            core_.send(request_line(u"qz_user_logout&", {p.player_id}));
        p.player_id.clear();
        p.player_name.clear();
        p.game_entry_id.clear();
    }
    Q_EMIT logged({QStringLiteral("Virtual Players Logout Done."),
                   QStringLiteral("Virtual Players Deactivation Done.")});
}

void VirtualPlayers::leave_game()
{
    // The bet timer stops first, so no bet is sent for a seat that is being given up.
    bet_timer.stop();
    in_game_ = false;
    for (VirtualPlayer &p : players_) {
        if (!p.game_entry_id.isEmpty())
            core_.send(request_line(u"qz_exit_game&", {p.game_entry_id}));
        p.game_entry_id.clear();
    }
}

void VirtualPlayers::before_game()
{
    // Joins start only while the players are active and the Fun Room reports state "0"; the switch
    // then stays locked until game_started.
    if (!active_ || !fun_room_in(u"0"))
        return;
    join_counter = 0;
    join_timer.start();
    set_switch_enabled(false);
}

void VirtualPlayers::join_tick()
{
    ++join_counter;
    // The counter is raised before indexing, so tick 1 serves player 0 and tick 50 serves player
    // 49.
    const VirtualPlayer &p = players_[std::size_t(join_counter - 1)];
    // Room state and activation are checked again on every tick, so the remaining players are
    // skipped once either changes; a player without an id is skipped too.
    if (fun_room_in(u"0") && active_ && !p.player_id.isEmpty())
        core_.send(request_line(u"qz_join_game&", {QStringLiteral("r0"), p.player_id, QStringLiteral("0")}));
    // After the fiftieth tick the players count as in game, even if some joins were skipped or
    // refused.
    if (join_counter >= kCount) {
        join_timer.stop();
        in_game_ = true;
    }
}

void VirtualPlayers::round_started()
{
    if (!fun_room_in(u"1") || !in_game_)
        return;
    bet_counter = 0;
    // The window of this game's rounds, as the game data gave it.
    bet_timer.setInterval(core_.settings.interval(virtual_bet_spacing_ms(core_.game.bet_seconds)));
    bet_timer.start();
}

void VirtualPlayers::bet_tick()
{
    ++bet_counter;
    const VirtualPlayer &p = players_[std::size_t(bet_counter - 1)];
    // The timer stops on the fiftieth tick, but that tick still places player 49's bet below.
    if (bet_counter >= kCount)
        bet_timer.stop();
    // A player without a seat, or no longer in the Fun Room's list, has
    // nothing to bet with.
    const PlayersList &list = *core_.game.room(R0).players;
    const qsizetype at = p.player_name.isEmpty() ? -1 : list.index_of(p.player_name);
    if (p.game_entry_id.isEmpty() || at < 0)
        return;
    // The two codes are drawn independently and may be equal; the text reads "<a>20</a><b>25</b>",
    // where a and b are the codes.
    const QString first = QString::number(draw_bet_code());
    const QString second = QString::number(draw_bet_code());
    const QString bets = u'<' + first + QStringLiteral(">20</") + first + u'>' + u'<' + second +
                         QStringLiteral(">25</") + second + u'>';
    // The balance sent is the one the Fun Room's players list holds for this player at the moment
    // of the bet.
    core_.send(request_line(u"qz_process_player_bets&",
                            {p.player_name, p.game_entry_id, QString::number(core_.game.current_round),
                             QString::number(list.at(at).balance), bets, QStringLiteral("0")}));
}

void VirtualPlayers::on_login_response(const QString &line)
{
    const LineFields f(line);
    for (VirtualPlayer &p : players_) {
        if (!p.login_name.isEmpty() && p.login_name == f[1]) {
            // A refused login answers without an id: the player stays out.
            const QString id = f[2];
            p.player_id = is_empty_marker(id) ? QString() : id;
            p.player_name = is_empty_marker(f[3]) ? QString() : f[3];
            return;
        }
    }
}

void VirtualPlayers::on_join_response(const QString &line)
{
    const LineFields f(line);
    // An empty or marker id is ignored, because players whose login was refused hold an empty id
    // and would otherwise match it.
    if (f[1].isEmpty() || is_empty_marker(f[1]))
        return;
    for (VirtualPlayer &p : players_) {
        if (p.player_id == f[1]) {
            p.game_entry_id = is_empty_marker(f[2]) ? QString() : f[2];
            return;
        }
    }
}

} // namespace dk
