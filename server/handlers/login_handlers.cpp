// Login status, login (real and virtual players), logout, and what a player
// receives on arrival.

#include "core/net/wire_text.h"
#include "server/game/game_cycle.h"
#include "server/game/game_lines.h"
#include "server/handlers/handlers.h"
#include "server/net/client_session.h"
#include "server/net/request.h"
#include "server/net/session_hub.h"
#include "server/net/wire_line.h"
#include "server/server_context.h"
#include "server/server_log.h"
#include "server/server_options.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/password_hasher.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace dk::srv {
namespace {

// The administrator's virtual players log in with the login names "1", "3",
// ..., "99" as their serial numbers.
bool is_virtual_login_name(const QString &serial)
{
    bool ok = false;
    const int n = serial.toInt(&ok);
    return ok && n >= 1 && n <= 99 && n % 2 == 1 && QString::number(n) == serial;
}

void refuse_login(ClientSession &session, const QString &code)
{
    WireLine line(u"qz_user_login_responce");
    line.add(code).add(QString()).add(QString()).add(QString()).add(QString()).add(0).add(0).add(0);
    line.add(u"0").add(u"0").add(u"0").add(QString()).add(QString()).add(0);
    session.send(line);
}

void presence_broadcast(ServerContext &ctx, QStringView command, const QString &name)
{
    SessionHub &hub = ctx.hub;
    hub.broadcast_event(SessionHub::EventLane::Presence, command, {name},
                        [&hub] { return QStringList{QString::number(hub.users_online())}; });
}

// A failed or refused login is answered when the rule says, whatever
// failed, and the connection may send no other login meanwhile.
void answer_failure(ServerContext &ctx, ClientSession &session, const QString &code, const QElapsedTimer &since)
{
    const quint64 owner = session.id();
    ctx.hasher.hold(owner);
    const qint64 wait = std::max<qint64>(0, ctx.options.guess_limits.answer_ms - since.elapsed());
    QPointer<ClientSession> guard(&session);
    QTimer::singleShot(int(wait), guard.data(), [&ctx, guard, owner, code] {
        ctx.hasher.release(owner);
        if (guard->is_open())
            refuse_login(*guard, code);
    });
}

void finish_real_login(ServerContext &ctx, ClientSession &session, const Account &account)
{
    // One connection per player: an older one is logged out and closed.
    if (ClientSession *other = ctx.hub.session_of(account.id); other && other != &session) {
        log_out_account(ctx, *other, account.id);
        other->close();
    }
    if (session.logged_in() && session.account_id != account.id)
        log_out_account(ctx, session, session.account_id);

    session.account_id = account.id;
    session.account_name = account.name;
    session.is_admin = account.is_admin;
    ctx.hub.log_in(account.id, &session);
    ctx.accounts.touch(account.id);

    const Balances b = ctx.bank.balances(account.id);
    const auto lover = ctx.accounts.by_id(account.lover_id);
    WireLine line(u"qz_user_login_responce");
    line.add(u"0").add(account.id).add(account.name);
    line.add(lover ? lover->name : QString()).add(lover ? lover->avatar_digest : QString());
    line.add(ctx.accounts.fans_of(account.id)).add(ctx.accounts.referrals_of(account.id));
    line.add(b.fun_credit).add_money(b.deposits).add_money(b.winnings).add_money(b.referrals);
    line.add(account.email).add(account.note).add(account.is_admin ? 1 : 0);
    session.send(line);
    welcome_player(ctx, session);
    presence_broadcast(ctx, u"qz_broadcast_login_events", account.name);
    qCInfo(lc_server, "%s logged in on %s", qPrintable(account.name), qPrintable(session.peer()));
}

void virtual_login(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString login_name = r.value(1);
    const QString digest = r.value(2);
    auto answer = [login_name](ClientSession &s, qint64 id, const QString &name) {
        s.send(WireLine(u"qz_virtual_user_login_responce")
                   .add(login_name)
                   .add(id == 0 ? QString() : QString::number(id))
                   .add(name));
    };
    // Only an administrator's connection may bring virtual players, and only
    // the fifty reserved login names.
    if (!session.is_admin || !is_virtual_login_name(login_name) || !PasswordHasher::is_digest(digest)) {
        answer(session, 0, QString());
        return;
    }
    QPointer<ClientSession> guard(&session);
    auto admit = [&ctx, guard, answer](qint64 id) {
        if (!guard)
            return;
        const auto account = ctx.accounts.by_id(id);
        if (!account) {
            answer(*guard, 0, QString());
            return;
        }
        if (ClientSession *other = ctx.hub.session_of(id); other && other != guard.data())
            log_out_account(ctx, *other, id);
        // Virtual players play the Fun Room only and never run out of credit.
        ctx.accounts.set_fun_credit_at_least(id, 1000);
        guard->virtual_accounts.insert(id);
        ctx.hub.log_in(id, guard.data());
        answer(*guard, id, account->name);
        presence_broadcast(ctx, u"qz_broadcast_login_events", account->name);
    };
    const auto account = ctx.accounts.by_serial(login_name);
    if (!account) {
        // Created on first use with the password the administrator's client
        // holds for all its virtual players.
        // Virtual players come only from an administrator's connection,
        // fifty at once: that work is the server's own, not bounded.
        ctx.hasher.hash(0, QString(), digest, [&ctx, guard, login_name, admit, answer](const QString &hash) {
            if (!guard)
                return;
            NewAccount a;
            a.name = QStringLiteral("virtual_") + login_name;
            a.serial = login_name;
            a.password_hash = hash;
            a.is_virtual = true; // its machine identifiers are not asked
            const qint64 id = hash.isEmpty() ? 0 : ctx.accounts.create(a);
            if (id == 0)
                answer(*guard, 0, QString());
            else
                admit(id);
        });
        return;
    }
    if (!account->is_virtual) {
        answer(session, 0, QString());
        return;
    }
    const qint64 id = account->id;
    const auto checked = [guard, id, admit, answer](PasswordHasher::Check check) {
        if (!guard)
            return;
        if (check == PasswordHasher::Check::Right)
            admit(id);
        else
            answer(*guard, 0, QString());
    };
    ctx.hasher.verify(0, QString(), account->password_hash, digest, checked);
}

} // namespace

void welcome_player(ServerContext &ctx, ClientSession &session)
{
    session.send(load_game_line(ctx.game(), ctx.options, ctx.hub.users_online(), ctx.notification));
    session.send_shared(ctx.game().game_players_bytes());
}

void log_out_account(ServerContext &ctx, ClientSession &session, qint64 account_id)
{
    if (account_id == 0 || ctx.hub.session_of(account_id) != &session)
        return;
    const QString name = ctx.accounts.name_of(account_id);
    ctx.game().leave_all(account_id);
    ctx.hub.log_out(account_id);
    ctx.accounts.touch(account_id);
    if (session.account_id == account_id) {
        // The administrator's virtual players leave with the administrator.
        const auto virtuals = session.virtual_accounts;
        for (qint64 v : virtuals)
            log_out_account(ctx, session, v);
        session.account_id = 0;
        session.account_name.clear();
        session.is_admin = false;
    }
    session.virtual_accounts.remove(account_id);
    presence_broadcast(ctx, u"qz_broadcast_logout_events", name);
    qCInfo(lc_server, "%s logged out", qPrintable(name));
}

void handle_login_status(ServerContext &ctx, ClientSession &session, const Request &)
{
    WireLine line(u"qz_get_user_login_status_responce");
    if (ctx.hub.users_online() >= ctx.options.max_users)
        line.add(u"0").add(ctx.options.login_wait_seconds);
    else if (!ctx.hasher.may_start(session.id(), address_key(session.peer_host())))
        line.add(u"0").add(1); // the password checks are busy: the client asks again soon
    else
        line.add(u"1").add(0);
    session.send(line);
}

// The guessing rules (login_delays.h): a login from a held address, or for a
// held account from an address that is not its own, has no password checked
// and fails like a wrong password, so that nothing tells which limit hit or
// whether the serial number exists. Every failure counts for the address,
// and for the account when there is one; every failure is answered at the
// same time after its request.
void handle_login(ServerContext &ctx, ClientSession &session, const Request &r)
{
    if (r.value(5) == u"0") {
        virtual_login(ctx, session, r);
        return;
    }
    QElapsedTimer since;
    since.start();
    const QString serial = r.value(1);
    const QString digest = r.value(2);
    const quint64 owner = session.id();
    // One login per connection at a time, and none past the server's size.
    if ((ctx.hub.users_online() >= ctx.options.max_users && !session.logged_in()) || ctx.hasher.busy(owner)) {
        refuse_login(session, QStringLiteral("4"));
        return;
    }
    const QString address = address_key(session.peer_host());
    const GuessLimits &limits = ctx.options.guess_limits;
    if (!ctx.login_delays.may_try(serial, address)) {
        answer_failure(ctx, session, QStringLiteral("3"), since);
        return;
    }
    // Past its address's share of the password work a login is refused as
    // "too many users" before anything is looked up, and as late as a
    // failure, so that a flood of reconnecting logins costs little and comes
    // no faster than its answers; the login status asks to wait a second.
    if (!ctx.hasher.may_start(owner, address)) {
        answer_failure(ctx, session, QStringLiteral("4"), since);
        return;
    }
    const auto account = ctx.accounts.by_serial(serial);
    if (!account || account->is_virtual) {
        ctx.login_delays.failed(QString(), address, limits);
        answer_failure(ctx, session, QStringLiteral("1"), since);
        return;
    }
    if (!on_account_machine(*account, r.value(3), r.value(4))) {
        ctx.login_delays.failed(serial, address, limits);
        answer_failure(ctx, session, QStringLiteral("2"), since);
        return;
    }
    QPointer<ClientSession> guard(&session);
    const qint64 id = account->id;
    const auto checked = [&ctx, guard, id, serial, address, since](PasswordHasher::Check check) {
        if (!guard || !guard->is_open())
            return;
        const auto account = ctx.accounts.by_id(id);
        if (check == PasswordHasher::Check::Refused) {
            refuse_login(*guard, QStringLiteral("4"));
        } else if (check == PasswordHasher::Check::Wrong || !account) {
            ctx.login_delays.failed(serial, address, ctx.options.guess_limits);
            answer_failure(ctx, *guard, QStringLiteral("3"), since);
        } else {
            ctx.login_delays.succeeded(serial, address);
            finish_real_login(ctx, *guard, *account);
        }
    };
    ctx.hasher.verify(owner, address, account->password_hash, digest, checked, ctx.login_delays.next_priority(serial));
}

void handle_logout(ServerContext &ctx, ClientSession &session, const Request &r)
{
    bool ok = false;
    const qint64 id = r.value(1).toLongLong(&ok);
    if (ok && session.speaks_for(id))
        log_out_account(ctx, session, id);
}

} // namespace dk::srv
