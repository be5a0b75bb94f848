// Joining and leaving games, bets, and a player's earnings.

#include "server/game/game_cycle.h"
#include "server/handlers/handlers.h"
#include "server/net/client_session.h"
#include "server/net/request.h"
#include "server/net/wire_line.h"
#include "server/server_context.h"
#include "server/server_log.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/records.h"

namespace dk::srv {
namespace {

// Text that does not parse gives 0, which the callers treat as no account or no ticket.
qint64 id_value(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? id : 0;
}

// The account a bets request speaks for: the virtual player of that name on
// an administrator's connection, else the connection's own player.
qint64 bettor(ServerContext &ctx, ClientSession &session, const QString &name, bool virtual_request)
{
    if (!virtual_request)
        return session.account_id;
    // Only the session's own virtual accounts are searched, by name; when names repeat, the first
    // one iterated wins, and no match gives 0.
    for (qint64 id : std::as_const(session.virtual_accounts)) {
        if (ctx.accounts.name_of(id) == name)
            return id;
    }
    return 0;
}

} // namespace

void handle_join(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const qint64 id = id_value(r.value(2));
    // A "0" in the third value marks a request for a virtual player. The account must be one the
    // session speaks for, and it must be among the session's virtual accounts exactly when the
    // request says virtual.
    const bool virtual_request = r.value(3) == u"0";
    if (!session.speaks_for(id) || virtual_request != session.virtual_accounts.contains(id)) {
        session.complain(Complaint::Refusal, QStringLiteral("join for account %1 refused").arg(log_text(r.value(2))));
        return;
    }
    const auto account = ctx.accounts.by_id(id);
    const auto room = room_from_code(r.value(1));
    qint64 ticket = 0;
    GameCycle::JoinResult result = GameCycle::JoinResult::Refused;
    // An unknown account or room code leaves the result Refused.
    if (account && room)
        result = ctx.game().join(*account, *room, &ticket);
    if (virtual_request) {
        // The administrator's client matches the answer by player id.
        session.send(WireLine(u"qz_virtual_join_game_responce")
                         .add(id)
                         .add(result == GameCycle::JoinResult::Joined ? QString::number(ticket) : QString()));
        return;
    }
    // A real player's answer is "0" when joined, "1" when short of funds and "2" for every other
    // outcome, followed by the deposits balance as it stands after the join.
    const QString code = result == GameCycle::JoinResult::Joined    ? QStringLiteral("0")
                         : result == GameCycle::JoinResult::NoFunds ? QStringLiteral("1")
                                                                    : QStringLiteral("2");
    WireLine line(u"qz_join_game_responce");
    line.add(code).add(result == GameCycle::JoinResult::Joined ? QString::number(ticket) : QString());
    line.add_money(ctx.bank.balances(id).deposits);
    session.send(line);
}

void handle_exit(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const qint64 ticket = id_value(r.value(1));
    // A ticket still seated gives its owner from the game; otherwise its owner comes from the
    // records, and ticket 0 gives owner 0.
    qint64 owner = ctx.game().seat_owner(ticket);
    const bool seated = owner != 0;
    if (!seated)
        owner = ticket != 0 ? ctx.records.ticket_owner(ticket) : 0;
    // A refused exit still answers "1" with the balance, but only to a logged-in connection.
    if (!session.speaks_for(owner)) {
        session.complain(Complaint::Refusal, QStringLiteral("exit from entry %1 refused").arg(log_text(r.value(1))));
        if (session.logged_in()) {
            session.send(
                WireLine(u"qz_exit_game_responce").add(u"1").add_money(ctx.bank.balances(session.account_id).deposits));
        }
        return;
    }
    // Only a ticket still seated is left; a past one is only acknowledged.
    if (seated)
        ctx.game().leave(ticket);
    // A seat that is already gone (the game ended, the room was canceled)
    // still answers "0", so the player's client can close its table.
    if (owner == session.account_id)
        session.send(WireLine(u"qz_exit_game_responce").add(u"0").add_money(ctx.bank.balances(owner).deposits));
}

void handle_bets(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // The virtual-player marker sits in the sixth value here, unlike in join.
    const bool virtual_request = r.value(6) == u"0";
    const QString name = r.value(1);
    const qint64 account = bettor(ctx, session, name, virtual_request);
    bool round_ok = false, balance_ok = false;
    const int round = r.value(3).toInt(&round_ok);
    const qint64 balance = r.value(4).toLongLong(&balance_ok);
    GameCycle::BetResult result = GameCycle::BetResult::WrongSession;
    // When parsing fails, an unknown account stays WrongSession; otherwise a bad round gives
    // WrongRound and a bad balance gives WrongBalance. For example, round "x" for a known account
    // is WrongRound, and these refusals are counted with the game.
    if (account != 0 && round_ok && balance_ok) {
        result = ctx.game().place_bets(account, name, id_value(r.value(2)), round, balance, r.value(5));
    } else {
        if (account != 0)
            result = round_ok ? GameCycle::BetResult::WrongBalance : GameCycle::BetResult::WrongRound;
        ctx.game().count_refusal();
    }
    if (result != GameCycle::BetResult::Accepted)
        session.complain(Complaint::Refusal,
                         QStringLiteral("bets of %1 refused (%2)").arg(log_text(name)).arg(int(result)));
    // Virtual players' bets get no answer: the administrator's client would
    // take it for the answer to its own bets.
    if (virtual_request)
        return;
    // The result's numeric value picks its answer text.
    static const char16_t *const codes[] = {u"0", u"1", u"2", u"3"};
    session.send(WireLine(u"qz_process_player_bets_responce").add(codes[int(result)]));
}

void handle_earnings(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const qint64 id = id_value(r.value(1));
    // Earnings are reported only for the session's own account id; any other id gets no answer.
    if (id != session.account_id)
        return;
    const Balances b = ctx.bank.balances(id);
    session.send(WireLine(u"qz_get_player_earnings_responce").add_money(b.winnings).add_money(b.referrals));
}

} // namespace dk::srv
