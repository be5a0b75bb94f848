// Serial numbers, registration, account update and password reset.

#include "core/net/wire_text.h"
#include "server/handlers/handlers.h"
#include "server/handlers/login_delays.h"
#include "server/name_rules.h"
#include "server/net/client_session.h"
#include "server/net/request.h"
#include "server/net/session_hub.h"
#include "server/net/wire_line.h"
#include "server/random_text.h"
#include "server/server_context.h"
#include "server/server_log.h"
#include "server/server_options.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/password_hasher.h"

#include <QCryptographicHash>
#include <QPointer>

namespace dk::srv {
namespace {

bool free_name(ServerContext &ctx, const QString &name)
{
    return registrable_player_name(name) && !ctx.accounts.name_taken(name);
}

bool free_email(ServerContext &ctx, const QString &email, qint64 except_id)
{
    return email.isEmpty() || (valid_email(email) && !ctx.accounts.email_taken(email, except_id));
}

// The note as stored: without the characters the client would never send.
QString clean_note(const QString &value)
{
    QString note = value_or_empty(value).left(256);
    return valid_free_text(note, 256) ? note : QString();
}

void answer_account(ClientSession &session, const QString &code, const QString &serial)
{
    session.send(WireLine(u"qz_update_register_my_account_responce").add(code).add(serial));
}

QString objection_code(bool name_ok, bool email_ok)
{
    if (!name_ok && !email_ok)
        return QStringLiteral("1");
    return !name_ok ? QStringLiteral("2") : QStringLiteral("3");
}

void register_account(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString name = r.value(3);
    const QString email = value_or_empty(r.value(5));
    const QString digest = r.value(7);
    const bool name_ok = free_name(ctx, name);
    const bool email_ok = free_email(ctx, email, 0);
    if (!name_ok || !email_ok) {
        answer_account(session, objection_code(name_ok, email_ok), QString());
        return;
    }
    const auto referrer = ctx.accounts.by_name(r.value(9));
    const QString address = address_key(session.peer_host());
    const int per_hour = ctx.options.max_registrations_per_hour;
    if (!referrer || referrer->is_virtual || !PasswordHasher::is_digest(digest) ||
        !ctx.login_delays.may_register(address, per_hour) || !ctx.hasher.may_start(session.id(), address)) {
        // Registration opens only through an existing player's code, a few
        // times an hour per address, and waits for no queue of password work.
        answer_account(session, QStringLiteral("4"), QString());
        return;
    }
    NewAccount a;
    a.name = name;
    a.email = email;
    a.note = clean_note(r.value(8));
    a.referrer_id = referrer->id;
    a.lover_id = referrer->id; // a new player starts as a fan of the referrer
    a.fun_credit = ctx.options.fun_credit;
    a.machine_bios = r.value(10);
    a.machine_disk = r.value(11);
    QPointer<ClientSession> guard(&session);
    const auto hashed = [&ctx, guard, a, address, per_hour,
                         referrer_name = referrer->name](const QString &hash) mutable {
        if (!guard)
            return;
        // The name or address may have been taken while the hash was made,
        // and the address may have registered others meanwhile.
        const bool name_ok = free_name(ctx, a.name);
        const bool email_ok = free_email(ctx, a.email, 0);
        if (hash.isEmpty() || !ctx.login_delays.may_register(address, per_hour) || !name_ok || !email_ok) {
            answer_account(*guard,
                           hash.isEmpty() || (name_ok && email_ok) ? QStringLiteral("4")
                                                                   : objection_code(name_ok, email_ok),
                           QString());
            return;
        }
        a.password_hash = hash;
        a.serial = random_text(16, kSerialAlphabet);
        const qint64 id = ctx.accounts.create(a);
        if (id == 0) {
            answer_account(*guard, QStringLiteral("1"), QString());
            return;
        }
        ctx.login_delays.registered(address);
        ctx.login_delays.trust(a.serial, address);
        if (ctx.options.signup_deposit_cents > 0)
            ctx.bank.add_deposit(id, QStringLiteral("welcome"), ctx.options.signup_deposit_cents);
        qCInfo(lc_server, "registered %s (referrer %s)", qPrintable(a.name), qPrintable(referrer_name));
        answer_account(*guard, QStringLiteral("0"), a.serial);
        ctx.hub.broadcast(WireLine(u"qz_broadcast_new_player_event").add(a.name).add(referrer_name));
    };
    ctx.hasher.hash(session.id(), address, digest, hashed);
}

void update_account(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString serial = r.value(2);
    const auto account = ctx.accounts.by_serial(serial);
    if (!account || !session.logged_in() || account->id != session.account_id) {
        answer_account(session, QStringLiteral("1"), serial);
        return;
    }
    // Names are the referral codes others registered with: they never change.
    const bool name_ok = r.value(3) == account->name;
    const QString email = r.value(6) == u"-1" ? account->email : value_or_empty(r.value(5));
    const bool email_ok = email == account->email || free_email(ctx, email, account->id);
    const QString address = address_key(session.peer_host());
    if (!name_ok || !email_ok || !PasswordHasher::is_digest(r.value(7)) ||
        !ctx.hasher.may_start(session.id(), address)) {
        answer_account(session, name_ok && email_ok ? QStringLiteral("4") : objection_code(name_ok, email_ok), serial);
        return;
    }
    const QString note = clean_note(r.value(8));
    QPointer<ClientSession> guard(&session);
    const qint64 id = account->id;
    ctx.hasher.hash(session.id(), address, r.value(7), [&ctx, guard, id, email, note, serial](const QString &hash) {
        if (!guard)
            return;
        if (hash.isEmpty() || !free_email(ctx, email, id)) {
            answer_account(*guard, hash.isEmpty() ? QStringLiteral("4") : QStringLiteral("3"), serial);
            return;
        }
        ctx.accounts.update_profile(id, email, note);
        ctx.accounts.set_password_hash(id, hash);
        answer_account(*guard, QStringLiteral("0"), serial);
    });
}

} // namespace

void handle_search_sn(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // Only the machine an account was registered on gets its serial number,
    // and only by both of its identifiers: by_machine finds nothing for a
    // machine that reports either as the empty marker.
    QString serial;
    if (const auto a = ctx.accounts.by_machine(r.value(1), r.value(2)))
        serial = a->serial;
    session.send(WireLine(u"qz_search_sn_responce").add(serial));
}

void handle_check_player_name(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString name = r.value(1);
    session.send(WireLine(u"qz_check_player_name_responce").add(free_name(ctx, name) ? name : QString()));
}

void handle_check_email(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString email = value_or_empty(r.value(2));
    qint64 owner = 0;
    if (const auto a = ctx.accounts.by_name(r.value(1)))
        owner = a->id;
    const bool ok = !email.isEmpty() && free_email(ctx, email, owner);
    session.send(WireLine(u"qz_check_email_responce").add(ok ? email : QString()));
}

void handle_check_referral_code(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const auto a = ctx.accounts.by_name(r.value(1));
    session.send(WireLine(u"qz_check_referral_code_responce").add(a && !a->is_virtual ? a->name : QString()));
}

void handle_update_register(ServerContext &ctx, ClientSession &session, const Request &r)
{
    if (r.value(1) == u"register")
        register_account(ctx, session, r);
    else if (r.value(1) == u"update")
        update_account(ctx, session, r);
    else
        answer_account(session, QStringLiteral("4"), r.value(2));
}

// A reset needs the account's serial number (the machine that holds it) and
// its e-mail address; the name, when given, must be the account's too. An
// account without an e-mail address cannot be reset this way. A refused
// reset counts as a failed login for the address and the account, and a
// held address or account is refused without a look.
void handle_reset_password(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString serial = r.value(1);
    const QString name = value_or_empty(r.value(2));
    const QString email = value_or_empty(r.value(3));
    const QString address = address_key(session.peer_host());
    const auto refuse = [&session] { session.send(WireLine(u"qz_reset_password_responce").add(u"0").add(QString())); };
    if (!ctx.login_delays.may_try(serial, address)) {
        refuse();
        return;
    }
    const auto account = ctx.accounts.by_serial(serial);
    const bool ok = account && !account->is_virtual && !account->email.isEmpty() &&
                    account->email.compare(email, Qt::CaseInsensitive) == 0 &&
                    (name.isEmpty() || account->name == name);
    if (!ok) {
        ctx.login_delays.failed(account ? serial : QString(), address, ctx.options.guess_limits);
        refuse();
        return;
    }
    if (!ctx.hasher.may_start(session.id(), address)) {
        refuse();
        return;
    }
    const QString password = random_text(10, kPasswordAlphabet);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
    QPointer<ClientSession> guard(&session);
    const qint64 id = account->id;
    ctx.hasher.hash(session.id(), address, digest, [&ctx, guard, id, password](const QString &hash) {
        if (!guard)
            return;
        if (hash.isEmpty() || !ctx.accounts.set_password_hash(id, hash)) {
            guard->send(WireLine(u"qz_reset_password_responce").add(u"0").add(QString()));
            return;
        }
        guard->send(WireLine(u"qz_reset_password_responce").add(u"1").add(password));
    });
}

} // namespace dk::srv
