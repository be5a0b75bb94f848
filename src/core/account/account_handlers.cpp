/*
 * Builds the account requests, sends them through the core and turns each server answer into a
 * signal, plus a report through the core when something is refused. The constructor registers one
 * dispatcher handler per response name, so answers arrive in on_* members with the whole line.
 * account_request_pending is set by send_account and cleared by every outcome of on_account, and
 * while it is set the live name and e-mail checks send nothing. send_account also keeps the e-mail
 * it sent, and only a successful update copies it into the session. A successful registration
 * writes the serial number to the settings file and switches the session to "update" mode.
 */
#include "core/account/account_handlers.h"

#include "core/account/avatar_codec.h"
#include "core/net/code_page.h"
#include "core/session/client_core.h"
#include "core/session/local_files.h"

namespace dk {
namespace {

QString flag(bool b)
{
    // Request fields carry booleans as "-1" for true and "0" for false.
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

// The splitter drops empty fields, so a missing trailing field is an empty one.
QString field_or_marker(const QStringList &fields, qsizetype i)
{
    // value(i, default) gives the marker past the end, so an answer like "qz_check_email_responce"
    // with no second field counts as a refusal.
    return fields.value(i, kEmptyMarkerText);
}

} // namespace

AccountHandlers::AccountHandlers(ClientCore &core)
    : core_(core)
{
    // Each response name routes its line to one member; the avatar download goes straight to the
    // avatar cache.
    Dispatcher &d = core.dispatcher;
    d.on(u"qz_check_player_name_responce", [this](const QString &l) { on_check_player_name(l); });
    d.on(u"qz_check_email_responce", [this](const QString &l) { on_check_email(l); });
    d.on(u"qz_update_register_my_account_responce", [this](const QString &l) { on_account(l); });
    d.on(u"qz_check_referral_code_responce", [this](const QString &l) { on_referral(l); });
    d.on(u"qz_reset_password_responce", [this](const QString &l) { on_reset_password(l); });
    d.on(u"qz_download_avatar_responce", [this](const QString &l) { core_.avatars.store_download(l); });
    d.on(u"qz_upload_avatar_responce",
         [this](const QString &l) { Q_EMIT avatar_upload_answered(split_fields(l).value(1)); });
}

QString AccountHandlers::account_request(const AccountForm &form)
{
    // Registering decides which of serial number and referral code is sent; the other slot always
    // carries the empty marker.
    const bool registering = form.mode == u"register";
    QString note_without_blanks = form.note;
    // A note of only spaces goes out as the marker, but any other note is sent as typed, spaces
    // included.
    note_without_blanks.remove(u' ');
    return request_line(u"qz_update_register_my_account&",
                        {
                            form.mode,
                            registering ? kEmptyMarkerText : or_empty_marker(form.serial_number),
                            or_empty_marker(form.player_name),
                            flag(form.name_locked),
                            or_empty_marker(form.email),
                            flag(form.email == form.my_email),
                            md5_digest(to_wire(form.password)),
                            note_without_blanks.isEmpty() ? kEmptyMarkerText : form.note,
                            registering ? or_empty_marker(form.referral_code) : kEmptyMarkerText,
                            or_empty_marker(form.machine_id_bios),
                            or_empty_marker(form.machine_id_disk),
                        });
}

bool AccountHandlers::check_player_name(const QString &name)
{
    // Returns false without sending for an empty name or while a registration or update awaits its
    // answer.
    if (name.isEmpty() || account_request_pending)
        return false;
    return core_.send(request_line(u"qz_check_player_name&", {name}));
}

bool AccountHandlers::check_email(const QString &name, const QString &email)
{
    // The address the session already holds is not checked, so the player's own e-mail is never
    // reported as taken.
    if (email.isEmpty() || account_request_pending || email == core_.session.my_email)
        return false;
    return core_.send(request_line(u"qz_check_email&", {or_empty_marker(name), email}));
}

void AccountHandlers::send_account(AccountForm form)
{
    if (form.mode == u"register") {
        // Cleared before sending, so on_account sees a usable serial number only if the answer
        // carries one in its third field; otherwise the marker stays and the registration is
        // reported as incomplete.
        core_.session.serial_number = kEmptyMarkerText;
        // The form's own code is replaced by the one last sent for checking, whatever the server
        // answered to it.
        form.referral_code = referral_code;
    }
    pending_email_ = form.email;
    account_request_pending = true;
    core_.send(account_request(form));
}

void AccountHandlers::check_referral_code(const QString &code)
{
    // Kept before the answer arrives.
    referral_code = code;
    core_.send(request_line(u"qz_check_referral_code&", {code}));
}

void AccountHandlers::reset_password(const QString &name, const QString &email)
{
    // Missing values go out as the empty marker.
    core_.send(request_line(u"qz_reset_password&",
                            {or_empty_marker(core_.session.serial_number), or_empty_marker(name), or_empty_marker(email)}));
}

QString AccountHandlers::avatar_upload_request(const QString &player, QByteArrayView jpeg)
{
    // The digest is of the raw JPEG bytes, not of the encoded text.
    return QStringLiteral("qz_upload_avatar&<player_name>") + player + QStringLiteral("</player_name><avatar>") +
           encode_avatar_text(jpeg) + QStringLiteral("</avatar><avatar_hash>") + md5_digest(jpeg) +
           QStringLiteral("</avatar_hash>");
}

void AccountHandlers::upload_avatar(QByteArrayView jpeg)
{
    core_.send(avatar_upload_request(core_.session.my_player_name, jpeg));
}

QStringList AccountHandlers::account_failure_report(const QString &code)
{
    QStringList lines = {QStringLiteral("The task was not completed successfully!"), QString(),
                         QStringLiteral("Please check the error list:")};
    const QString name_taken = QStringLiteral("This Player Name is already in use.");
    const QString email_taken = QStringLiteral("This Email is already in use.");
    // "2" means the name is taken, "3" the e-mail; any other code lists both.
    if (code == u"2")
        lines << name_taken;
    else if (code == u"3")
        lines << email_taken;
    else
        lines << name_taken << email_taken;
    return lines;
}

QStringList AccountHandlers::registered_without_serial_number_report()
{
    return {QStringLiteral("The account was created, but the server sent no serial number for this computer."),
            QString(), QStringLiteral("Please try to log in again later.")};
}

void AccountHandlers::on_check_player_name(const QString &line)
{
    // A missing or marker second field means the name is taken; otherwise the value the server
    // returns, not the one typed, becomes the session's player name.
    const QString value = field_or_marker(split_fields(line), 1);
    if (is_empty_marker(value)) {
        Q_EMIT player_name_checked(false);
        core_.report({QStringLiteral("Error: This Player Name is already in use.")}, false);
        return;
    }
    core_.session.my_player_name = value;
    Q_EMIT player_name_checked(true);
}

void AccountHandlers::on_check_email(const QString &line)
{
    const QString value = field_or_marker(split_fields(line), 1);
    if (is_empty_marker(value)) {
        Q_EMIT email_checked(false);
        core_.report({QStringLiteral("Error: This Email is already in use.")}, false);
        return;
    }
    Q_EMIT email_checked(true);
}

void AccountHandlers::on_account(const QString &line)
{
    const QStringList f = split_fields(line);
    SessionState &s = core_.session;
    const QString code = f.value(1);
    // Any third field replaces the session's serial number before the code is judged, whatever
    // that code is.
    if (f.size() > 2)
        s.serial_number = f[2];
    const QString sn = s.serial_number;
    const bool usable_sn = !sn.isEmpty() && !is_empty_marker(sn);
    // A registration is only done when it brought a serial number to keep:
    // without one the next start could not log in. The account exists all
    // the same, so the fields are not to blame and the report says so.
    if (code == u"0" && s.account_mode == u"register" && !usable_sn) {
        account_request_pending = false;
        core_.report(registered_without_serial_number_report(), false);
        // Both fields are marked valid, since the account exists and neither is to blame.
        Q_EMIT account_failed(true, true);
        return;
    }
    if (code == u"0") {
        if (s.account_mode == u"register") {
            write_serial_number(s.settings_file, sn);
            // Switching to "update" makes the next send of the form change this account rather
            // than register another.
            s.account_mode = QStringLiteral("update");
            Q_EMIT s.serial_number_changed();
        } else {
            // An update commits the address kept by send_account.
            s.my_email = pending_email_;
        }
        account_request_pending = false;
        Q_EMIT account_saved();
        return;
    }
    account_request_pending = false;
    core_.report(account_failure_report(code), false);
    // Code "2" gives (false, true): the name is marked invalid and the e-mail valid; "3" gives the
    // reverse; any other code marks both invalid.
    Q_EMIT account_failed(code == u"3", code == u"2");
}

void AccountHandlers::on_referral(const QString &line)
{
    const QString value = field_or_marker(split_fields(line), 1);
    if (is_empty_marker(value)) {
        Q_EMIT referral_checked(false);
        core_.report({QStringLiteral("Error: Wrong Referral Code.")}, false);
        return;
    }
    Q_EMIT referral_checked(true);
}

void AccountHandlers::on_reset_password(const QString &line)
{
    const QStringList f = split_fields(line);
    const QString code = f.value(1);
    // Only codes "0" and "1" are forwarded; any other answer emits nothing. A marker password
    // becomes "".
    if (code == u"0" || code == u"1")
        {
        const QString password = f.value(2);
        Q_EMIT password_reset_answered(code, is_empty_marker(password) ? QString() : password);
    }
}

} // namespace dk
