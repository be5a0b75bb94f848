/*
 * Handles the session's server messages and sends its requests. The constructor binds each message
 * name to a member, and the members parse fields, update SessionState, the game dashboard and the
 * avatar cache, and emit signals for the windows. A login-status answer either reports a wait or
 * sends the login, and the login answer fills the session only when every numeric field parses.
 * Presence and new-player broadcasts update the online count and the dashboard and feed the system
 * log.
 */
#include "core/session/session_handlers.h"

#include "core/account/avatar_codec.h"
#include "core/net/code_page.h"
#include "core/net/name_fields.h"
#include "core/net/wire_values.h"
#include "core/session/client_core.h"
#include "core/session/local_files.h"
#include "core/session/session_texts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace dk {
namespace {

QString value_or_blank(const QString &field)
{
    // The empty marker stands for a blank field, so it becomes an empty string here.
    return is_empty_marker(field) ? QString() : field;
}

} // namespace

SessionHandlers::SessionHandlers(ClientCore &core)
    : core_(core)
{
    Dispatcher &d = core.dispatcher;
    d.on(u"qz_search_sn_responce", [this](const QString &l) { on_search_sn(l); });
    d.on(u"qz_get_user_login_status_responce", [this](const QString &l) { on_login_status(l); });
    d.on(u"qz_user_login_responce", [this](const QString &l) { on_login(l); });
    d.on(u"qz_broadcast_login_events", [this](const QString &l) { on_presence(l, true); });
    d.on(u"qz_broadcast_logout_events", [this](const QString &l) { on_presence(l, false); });
    d.on(u"qz_broadcast_new_player_event", [this](const QString &l) { on_new_player(l); });
    d.on(u"qz_force_all_players_logout", [this](const QString &) { Q_EMIT forced_logout_ordered(); });
}

void SessionHandlers::search_serial_number()
{
    core_.send(request_line(u"qz_search_sn&", {core_.session.machine_id_bios, core_.session.machine_id_disk}));
}

void SessionHandlers::request_login_status()
{
    core_.send(request_line(u"qz_get_user_login_status&"));
}

// With no known serial number, the empty marker is sent in its place.
QString SessionHandlers::login_request(const SessionState &s)
{
    // The password travels only as the digest of its code-page bytes.
    return request_line(u"qz_user_login&", {or_empty_marker(s.serial_number), md5_digest(to_wire(s.my_password)),
                                            s.machine_id_bios, s.machine_id_disk, QStringLiteral("1")});
}

void SessionHandlers::send_login()
{
    core_.send(login_request(core_.session));
}

void SessionHandlers::send_logout()
{
    // The program ends right after this request; closing the connection
    // hands what is queued to the network first.
    core_.send(request_line(u"qz_user_logout&", {or_empty_marker(core_.session.my_player_id)}));
}

void SessionHandlers::on_search_sn(const QString &line)
{
    // A missing field is an empty one: the splitter drops empty fields.
    const QString sn = split_fields(line).value(1, kEmptyMarkerText);
    SessionState &s = core_.session;
    // An empty answer forgets the serial number in memory only, while a real one is also saved to
    // the settings file; serial_number_changed is emitted in both cases.
    if (is_empty_marker(sn)) {
        s.serial_number.clear();
    } else {
        s.serial_number = sn;
        write_serial_number(s.settings_file, sn);
    }
    Q_EMIT s.serial_number_changed();
}

void SessionHandlers::on_login_status(const QString &line)
{
    const QStringList f = split_fields(line);
    const QString code = f.value(1);
    // Code "0" asks to wait: an unparsable seconds field drops the message and a negative one is
    // shown as 0. Code "1" sends the login, and any other code is ignored.
    if (code == u"0") {
        const auto seconds = to_int32(f.value(2));
        if (!seconds)
            return;
        Q_EMIT login_wait(std::max(0, *seconds));
    } else if (code == u"1") {
        send_login();
    }
}

void SessionHandlers::on_login(const QString &line)
{
    const QStringList f = split_fields(line);
    SessionState &s = core_.session;
    // Player id and name are stored before the code is checked, so a refusal still updates them
    // when those fields are present.
    if (f.size() > 2)
        s.my_player_id = f[2];
    if (f.size() > 3)
        s.my_player_name = f[3];
    const QString code = f.value(1);

    if (code == u"3" || code == u"4") {
        Q_EMIT login_refused(code);
        core_.report({(code == u"3" ? session_text::wrong_password : session_text::too_many_users).toString()}, false);
        return;
    }
    // Codes "1" and "2" delete the settings file and report fatally; when that file is already
    // gone, nothing is reported.
    if (code == u"1" || code == u"2") {
        if (!QFileInfo::exists(s.settings_file))
            return;
        const bool deleted = QFile::remove(s.settings_file);
        core_.report(serial_number_report(code, s.serial_number, deleted, s.settings_file), true);
        return;
    }
    if (code != u"0")
        return;

    // A success is applied whole or not at all: a short or garbled line
    // leaves the dialog waiting rather than half a session.
    if (f.size() < 15)
        return;
    // All seven converted fields must parse before anything changes: a non-numeric fun credit in
    // field 8 discards the whole login.
    const auto total_fans = to_int32(f[6]);
    const auto total_referrals = to_int32(f[7]);
    const auto fun_credit = to_int32(f[8]);
    const auto deposits = to_decimal(f[9]);
    const auto winnings = to_decimal(f[10]);
    const auto referrals = to_decimal(f[11]);
    const auto admin = to_flag(f[14]);
    if (!total_fans || !total_referrals || !fun_credit || !deposits || !winnings || !referrals || !admin)
        return;

    s.is_admin = *admin;
    s.account_mode = QStringLiteral("update");
    s.logged_in = true;
    s.my_lover = value_or_blank(f[4]);
    s.my_email = value_or_blank(f[12]);
    s.my_note = value_or_blank(f[13]);
    s.fun_room_credit = *fun_credit;
    s.deposits_balance = *deposits;
    s.winnings_balance = *winnings;
    s.referrals_balance = *referrals;
    // The balance texts are kept exactly as received, beside their parsed values.
    s.deposits_text = f[9];
    s.winnings_text = f[10];
    s.referrals_text = f[11];

    // An empty lover skips the avatar call, but lover_changed is still emitted.
    if (!s.my_lover.isEmpty())
        core_.avatars.ensure_avatar(s.my_lover, f[5]);
    Q_EMIT s.lover_changed();

    DashboardCounters &d = core_.game.dashboard;
    d.total_referrals = *total_referrals;
    // The active counts and earnings restart from zero; the login line carries only the two
    // totals.
    d.active_referrals = 0;
    d.referral_earnings = 0;
    d.total_fans = *total_fans;
    d.active_fans = 0;
    Q_EMIT core_.game.dashboard_changed();

    // When the own avatar file is already there, the signal fires at once; otherwise a download is
    // requested and its start is announced.
    if (core_.avatars.has_avatar_file(s.my_player_name)) {
        Q_EMIT s.own_avatar_changed();
    } else {
        core_.avatars.request_download(s.my_player_name);
        Q_EMIT own_avatar_download_started();
    }

    Q_EMIT s.balances_changed();
    Q_EMIT s.login_completed();
}

void SessionHandlers::on_presence(const QString &line, bool login)
{
    // Names may hold an apostrophe, which split_fields would take for an
    // opening quote; they never hold a separator.
    const QStringList f = split_at_separators(line);
    // Field 1 is the record count, field 2 the records and field 3 the users online; an unparsable
    // count or total drops the whole message before anything changes.
    const auto count = to_int32(f.value(1));
    if (!count)
        return;
    const QString users_text = f.value(3);
    const auto users = to_int32(users_text);
    if (!users)
        return;
    core_.game.users_online = *users;
    Q_EMIT core_.session.users_online_changed(users_text);

    QStringList lines;
    for (const QString &record : read_records(*count, f.value(2))) {
        // A record's name is its text before the first '~', or the whole record when it has none;
        // records with an empty name give no log line.
        const QString name = record.section(u'~', 0, 0);
        if (!name.isEmpty())
            lines << presence_line(name, login);
    }
    // No log signal is emitted when no record yielded a name.
    if (!lines.isEmpty())
        Q_EMIT core_.session.system_log_requested(lines);
}

void SessionHandlers::on_new_player(const QString &line)
{
    const QStringList f = split_at_separators(line);
    if (f.size() < 3)
        return;
    Q_EMIT core_.session.system_log_requested({new_player_line(f[1], f[2])});
    DashboardCounters &d = core_.game.dashboard;
    // The totals rise only when field 2 equals the player's own name; dashboard_changed is emitted
    // either way.
    if (f[2] == core_.session.my_player_name) {
        ++d.total_referrals;
        ++d.total_fans;
    }
    Q_EMIT core_.game.dashboard_changed();
}

} // namespace dk
