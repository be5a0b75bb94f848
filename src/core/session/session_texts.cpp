/*
 * Assembles the session subsystem's fixed user texts from the values passed in: the fatal
 * serial-number report, the system-log lines for presence and new players, the forced-logout
 * notice and countdown, and the cashier balance captions. Nothing is parsed or stored; each
 * function only joins fixed wording with its arguments.
 */
#include "core/session/session_texts.h"

#include "core/net/wire_text.h"

namespace dk {

// Code "2" opens with the already-used line and drops the does-not-exist line; any other code gets
// that line instead. The deleted flag picks the tail: one line when the file is gone, two lines
// naming the file when it could not be deleted.
QStringList serial_number_report(QStringView code, const QString &serial, bool deleted, const QString &settings_file)
{
    QStringList lines;
    if (code == u"2")
        lines << QStringLiteral("This APP SERIAL NUMBER [SN:") + serial + QStringLiteral("] is already used by Another account.");
    if (deleted) {
        if (code != u"2")
            lines << QStringLiteral("Your APP Serial Number [SN:") + serial + QStringLiteral("] does not exist on Server.");
        lines << QStringLiteral("The configuration file containing your APP SERIAL NUMBER was deleted automatically.");
    } else {
        if (code != u"2")
            lines << QStringLiteral("Your APP SERIAL NUMBER [SN:") + serial + QStringLiteral("] does not exist on Server.");
        lines << QStringLiteral("The configuration file containing your APP SERIAL NUMBER can not be deleted automatically.");
        lines << QStringLiteral("Please manually delete next file: ") + settings_file;
    }
    lines << QStringLiteral("The Application will close now.");
    lines << QStringLiteral("After please start it again and create a new account.");
    // An empty line between each two.
    QStringList spaced;
    // Three lines a, b, c come out as a, empty, b, empty, c; code "1" with the file deleted gives
    // four lines, so seven entries.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            spaced << QString();
        spaced << lines[i];
    }
    return spaced;
}

QString presence_line(QStringView name, bool login)
{
    return quoted_name(name) + (login ? QStringLiteral(" Login") : QStringLiteral(" Logout"));
}

QString new_player_line(QStringView new_player, QStringView chosen)
{
    return quoted_name(new_player) + QStringLiteral(" is in LOVE with ") + quoted_name(chosen);
}

const QStringList &forced_logout_notice()
{
    // The list is built on the first call and every caller gets the same instance; its empty
    // strings are the blank lines between paragraphs.
    static const QStringList lines = {
        QStringLiteral("Attention: Forced Logout"),
        QString(),
        QStringLiteral("Dear User,"),
        QString(),
        QStringLiteral("We regret to inform you that our system is undergoing maintenance, "),
        QStringLiteral("requiring all users to save their data and exit the application. "),
        QString(),
        QStringLiteral("This is necessary to facilitate technical upgrades on our server."),
        QString(),
        QStringLiteral("Once the maintenance is complete, our server will resume normal "),
        QStringLiteral("operations, and you can return to the application. "),
        QString(),
        QStringLiteral("Please monitor the Server Status page for updates on when the "),
        QStringLiteral("server will be live again."),
        QString(),
        QStringLiteral("We apologize for any inconvenience caused and appreciate your "),
        QStringLiteral("cooperation."),
        QString(),
        QStringLiteral("Thank you,"),
        QStringLiteral("ORVANTA"),
    };
    return lines;
}

// Replaces forced_logout_info_initial once a count is known: 30 gives "...close after 30 seconds".
QString forced_logout_info(int remaining_seconds)
{
    return QStringLiteral("The application will automatically close after ") + QString::number(remaining_seconds) +
           QStringLiteral(" seconds");
}

// The three received-balance captions append the server's text unchanged, as SessionState keeps
// it, instead of reformatting the parsed numbers.
QString deposits_balance_text(const QString &received)
{
    return QStringLiteral("Deposits Balance: ") + received;
}

QString winnings_balance_text(const QString &received)
{
    return QStringLiteral("Winnings Balance: ") + received;
}

QString referrals_balance_text(const QString &received)
{
    return QStringLiteral("Referrals Balance: ") + received;
}

// Fed from SessionState::withdrawable_balance, so winnings 12.7 and referrals 3.5 show as 16.
QString withdrawable_balance_text(qint64 withdrawable)
{
    return QStringLiteral("Withdrawable Balance: ") + QString::number(withdrawable);
}

} // namespace dk
