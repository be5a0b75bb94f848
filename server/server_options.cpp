/*
 * Turns dk-server's command line into a ServerOptions and checks it. parse_server_options
 * registers every option on a QCommandLineParser, answers --help and --version through the error
 * text, then copies each option that is set over the struct's defaults. Addresses go through
 * parse_host_port, whole numbers through the range-checked IntOption table and int_option, lists
 * through int_list, and file paths and names are taken as given. Only after all of them does
 * check() test how the values fit together, so a bad combination is reported once each single
 * value is known to be in range.
 */
#include "server/server_options.h"

#include "core/upgrade/package_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dk::srv {
namespace {

// Rejects text that is not a whole number as well as values outside min..max, naming both bounds
// in the message; it is only called for options that are set.
std::optional<int> int_option(const QCommandLineParser &p, const QString &name, int min, int max, QString *error)
{
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < min || v > max) {
        *error = QStringLiteral("--%1 must be a whole number from %2 to %3").arg(name).arg(min).arg(max);
        return std::nullopt;
    }
    return v;
}

// Wants exactly count numbers: "50, 35,15" gives three values because each part is trimmed, while
// "1,,2" fails on the empty part and four numbers fail where three are wanted.
std::optional<QList<int>> int_list(const QString &text, int count)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return std::nullopt;
    QList<int> out;
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        out.append(v);
    }
    return out;
}

// HOST:PORT; "localhost" is the loopback address.
bool parse_host_port(const QString &text, QHostAddress *host, quint16 *port)
{
    // The last colon splits host from port, so an IPv6 address such as [::1]:1103 keeps its own
    // colons in the host part.
    const qsizetype colon = text.lastIndexOf(u':');
    bool ok = false;
    // A colon at the start, or none at all, leaves the port at -1 with ok false, so ":1103" and
    // "1103" are both rejected; port 0 passes.
    const int number = colon > 0 ? text.mid(colon + 1).toInt(&ok) : -1;
    QString name = colon > 0 ? text.left(colon) : QString();
    // Strips the brackets, so "[::1]" is parsed as "::1".
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    const QHostAddress address = name == u"localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(name);
    // A host name other than localhost gives a null address and fails, because no name lookup is
    // done here.
    if (!ok || number < 0 || number > 65535 || address.isNull())
        return false;
    *host = address;
    *port = quint16(number);
    return true;
}

} // namespace

QString default_db_path()
{
    // GenericDataLocation can come back empty; the home folder's .local/share is used then.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share");
    return dir + QStringLiteral("/dasher-keepers/dk-server.sqlite");
}

QString ServerOptions::check() const
{
    // Times are in milliseconds here; bet_ms alone must be positive, and the others may be 0.
    if (ticket_ms < 0 || bet_ms <= 0 || result_ms < 0 || pause_ms < 0)
        return QStringLiteral("timings must not be negative, and bets must stay open for some time");
    if (rounds < 1)
        return QStringLiteral("a game needs at least one round");
    // end_balance must be strictly above start_balance: 2000 and 2000 fail, while 2000 and 5000
    // pass.
    if (start_balance < 1 || end_balance <= start_balance)
        return QStringLiteral("the end balance must be above the start balance");
    if (!split.valid())
        return QStringLiteral("prize splits must be percentages whose groups add up to at most 100");
    // limits.values holds each bet kind's minimum at 2*kind and its maximum at 2*kind+1, the order
    // in which --limits reads them.
    for (int kind = 0; kind < kBetKindCount; ++kind) {
        const int lo = limits.values[std::size_t(2 * kind)];
        const int hi = limits.values[std::size_t(2 * kind + 1)];
        if (lo < 1 || hi < lo)
            return QStringLiteral("every table limit needs 1 <= minimum <= maximum");
    }
    if (min_players < 1 || room_capacity < 1)
        return QStringLiteral("rooms need at least one player and one seat");
    // The certificate and the key must both be given or both be left out.
    if (web_certificate_file.isEmpty() != web_key_file.isEmpty())
        return QStringLiteral("--web-cert and --web-key go together");
    if (web_cards_per_minute < 1 || web_request_timeout_ms < 1 || web_max_connections < 1 || web_max_per_address < 1)
        return QStringLiteral("the web site's limits must be at least 1");
    return {};
}

QString ServerOptions::state_folder() const
{
    // ":memory:" and an empty path give no folder.
    if (db_path.isEmpty() || db_path == u":memory:")
        return {};
    // A path containing "://" is a connection URI, not a file.
    if (db_path.contains(u"://")) {
        // STATE_DIRECTORY may list several folders separated by colons; only the first is used,
        // and without it the current folder is used.
        const QString systemd = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
        return systemd.isEmpty() ? QDir::currentPath() : systemd;
    }
    // For a file, its folder as an absolute path, so a relative --db still names one fixed place.
    return QFileInfo(db_path).absolutePath();
}

std::optional<ServerOptions> parse_server_options(const QStringList &arguments, QString *error, bool *help)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Dasher-Keepers Roulette reference game server"));
    // Adds an option that takes a value when value names one, otherwise a plain flag such as
    // --console.
    const auto opt = [&p](const char *name, const char *text, const char *value = nullptr) {
        p.addOption(
            value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(text), QString::fromLatin1(value))
                  : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(text)));
    };
    p.addHelpOption();
    p.addVersionOption();
    opt("listen", "Address and port to listen on (default 127.0.0.1:1103; port 0 picks a free one).", "host:port");
    opt("db",
        "SQLite database file (created with its schema on first start), or a PostgreSQL connection URI "
        "(postgresql://user@host/db?...).",
        "path|uri");
    opt("ticket-seconds", "Ticket sales before each game (default 60).", "s");
    opt("first-ticket-seconds", "Ticket sales before the first game after the start (default: --ticket-seconds).", "s");
    opt("bet-seconds", "Bets open in each round (default 20).", "s");
    opt("result-seconds", "From a round's stop to the next round (default 10).", "s");
    opt("pause-seconds", "From a game's end to the next ticket sales (default 60).", "s");
    opt("rounds", "Rounds per game (default 300).", "n");
    opt("start-balance", "Balance every player starts a game with (default 2000).", "n");
    opt("end-balance", "Balance that wins in Dasher Mode (default 5000).", "n");
    opt("min-players", "Players a room needs to start (default 2).", "n");
    opt("room-capacity", "Seats per room (default 1000).", "n");
    opt("late-join-rounds", "Joining a running game is accepted up to this round (default: in every round).", "n");
    opt("prize-split",
        "Keeper 1, 2, 3 % of the pool, then winners, system, referrals % of sales (default 50,35,15,80,10,10).",
        "list");
    opt("limits", "28 table limits: minimum and maximum per bet kind, in the client's kind order.", "list");
    opt("house-name", "Name, and so referral code, of the house account (default house).", "name");
    opt("admin-name", "Name of the administrator account (default admin).", "name");
    opt("admin-password",
        "Administrator's password (other users of this machine can see it: prefer --admin-password-file; "
        "default: random, written to admin-password beside the database).",
        "text");
    opt("fun-credit", "Fun Room games a new account starts with (default 20).", "n");
    opt("signup-deposit", "Tokens credited to a new account's deposits (default 0).", "n");
    opt("max-users", "Users online at once; more are asked to wait (default 5000).", "n");
    opt("login-wait-seconds", "Wait given to a login when the server is full (default 10).", "s");
    opt("hash-cost", "Password hashing cost: minimal, interactive (default) or moderate.", "cost");
    opt("forced-logout-seconds", "Countdown clients show before a forced logout (default 30).", "s");
    opt("web", "Serve the operator's web site (help, status, card shop, upgrade) on this address.", "host:port");
    opt("offer-program", "Client program the site offers at /download (default: dk-roulette beside dk-server).",
        "path");
    opt("offer-version", "Version the download page names (default: this build's, 248 for 2.48).", "n");
    opt("line-timeout-seconds", "A line left incomplete this long closes its connection (default 30).", "s");
    opt("max-guests-per-address",
        "Connections from one address that have not logged in (default 64; 0: no limit).", "n");
    opt("max-password-checks", "Password checks queued at once; more logins are refused (default 32).", "n");
    opt("login-timeout-seconds",
        "A connection without a login is closed after this long without a request (default 60; 0: never).", "s");
    opt("max-connections-per-address",
        "Connections from one address, logged in or not (default 32; 0: no limit).", "n");
    opt("console", "Read operator commands from standard input.");
    opt("admin-password-file",
        "File holding the administrator's password (only its owner may read it); replaces --admin-password.",
        "file");
    opt("offer-statement", "Signed version statement the site serves as /version.json (at most 64 KiB).", "file");
    opt("web-token-file",
        "File holding the operator's token for selling top-up cards with POST /shop/card/N (only its owner may "
        "read it; default: the site sells no cards).",
        "file");
    opt("web-cards-per-minute", "Top-up cards the site sells a minute, even with the token (default 20).", "n");
    opt("web-cert", "TLS for the site: PEM certificate chain (with --web-key).", "file");
    opt("web-key", "TLS for the site: PEM private key (with --web-cert).", "file");
    opt("web-timeout-seconds", "Time a web request may take to arrive in full (default 15).", "s");
    opt("web-max-connections", "Web connections open at once (default 512).", "n");
    opt("web-max-per-address", "Web connections open at once from one address (default 16).", "n");
    opt("max-registrations-per-hour", "Accounts registered from one address in an hour (default 10; 0: no limit).",
        "n");
    opt("import-sqlite", "Copy this SQLite database into the empty PostgreSQL database of --db, then exit.", "file");

    // Unknown options and missing values are reported in the parser's own error text.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return std::nullopt;
    }
    // --help and --version return nullopt with *help set, so the caller shows the text in *error
    // as an answer rather than as a failure.
    if (p.isSet(QStringLiteral("help"))) {
        *help = true;
        *error = p.helpText();
        return std::nullopt;
    }
    if (p.isSet(QStringLiteral("version"))) {
        *help = true;
        *error = version_answer(u"dk-server").trimmed();
        return std::nullopt;
    }
    // Every setting is an option; any positional argument is an error.
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return std::nullopt;
    }

    // o starts from ServerOptions' defaults, and each option that is set below overrides one
    // field.
    ServerOptions o;
    // Without --db the database goes to the user's data folder chosen by default_db_path.
    o.db_path = p.isSet(QStringLiteral("db")) ? p.value(QStringLiteral("db")) : default_db_path();
    if (p.isSet(QStringLiteral("listen")) && !parse_host_port(p.value(QStringLiteral("listen")), &o.host, &o.port)) {
        *error = QStringLiteral("--listen wants HOST:PORT, for example 127.0.0.1:1103");
        return std::nullopt;
    }
    // web_port stays empty, which keeps the site off, unless --web is given and parses.
    if (p.isSet(QStringLiteral("web"))) {
        quint16 port = 0;
        if (!parse_host_port(p.value(QStringLiteral("web")), &o.web_host, &port)) {
            *error = QStringLiteral("--web wants HOST:PORT, for example 127.0.0.1:1104");
            return std::nullopt;
        }
        o.web_port = port;
    }
    // The client built beside the server is the one offered, unless told.
    if (p.isSet(QStringLiteral("offer-program")))
        o.offer_program = p.value(QStringLiteral("offer-program"));
    else if (QCoreApplication::instance())
        o.offer_program = QCoreApplication::applicationDirPath() + QStringLiteral("/dk-roulette");
    // One row per whole-number option: its name, the field it fills, its allowed range in the
    // units the operator types, and the factor that turns those units into the field's.
    struct IntOption {
        const char *name;
        int *target;
        int min;
        int max;
        int scale;
    };
    int signup_deposit = 0;
    // Options in seconds carry scale 1000, so --bet-seconds 5 sets bet_ms to 5000; the largest,
    // 86400 seconds, gives 86'400'000, which still fits an int.
    const IntOption ints[] = {
        {"ticket-seconds", &o.ticket_ms, 0, 86400, 1000},
        {"first-ticket-seconds", &o.first_ticket_ms, 0, 86400, 1000},
        {"bet-seconds", &o.bet_ms, 1, 3600, 1000},
        {"result-seconds", &o.result_ms, 0, 3600, 1000},
        {"pause-seconds", &o.pause_ms, 0, 86400, 1000},
        {"rounds", &o.rounds, 1, 10000, 1},
        {"start-balance", &o.start_balance, 1, 100'000'000, 1},
        {"end-balance", &o.end_balance, 2, 1'000'000'000, 1},
        {"min-players", &o.min_players, 1, 100000, 1},
        {"room-capacity", &o.room_capacity, 1, 1'000'000, 1},
        {"late-join-rounds", &o.late_join_rounds, 0, 10000, 1},
        {"fun-credit", &o.fun_credit, 0, 1'000'000, 1},
        {"signup-deposit", &signup_deposit, 0, 1'000'000, 1},
        {"max-users", &o.max_users, 1, 10'000'000, 1},
        {"login-wait-seconds", &o.login_wait_seconds, 1, 3600, 1},
        {"forced-logout-seconds", &o.forced_logout_seconds, 1, 3600, 1},
        {"offer-version", &o.offer_version, 1, 99999, 1},
        {"line-timeout-seconds", &o.line_timeout_ms, 1, 3600, 1000},
        {"max-guests-per-address", &o.max_guests_per_address, 0, 1'000'000, 1},
        {"max-password-checks", &o.max_password_checks, 1, 100'000, 1},
        {"login-timeout-seconds", &o.login_timeout_ms, 0, 86400, 1000},
        {"max-connections-per-address", &o.max_connections_per_address, 0, 1'000'000, 1},
        {"web-cards-per-minute", &o.web_cards_per_minute, 1, 100'000, 1},
        {"web-timeout-seconds", &o.web_request_timeout_ms, 1, 3600, 1000},
        {"web-max-connections", &o.web_max_connections, 1, 1'000'000, 1},
        {"web-max-per-address", &o.web_max_per_address, 1, 1'000'000, 1},
        {"max-registrations-per-hour", &o.max_registrations_per_hour, 0, 1'000'000, 1},
    };
    // Unset options keep the struct's defaults, including first_ticket_ms and late_join_rounds at
    // -1; the first bad value stops parsing with int_option's message.
    for (const IntOption &io : ints) {
        const QString name = QString::fromLatin1(io.name);
        if (!p.isSet(name))
            continue;
        const auto v = int_option(p, name, io.min, io.max, error);
        if (!v)
            return std::nullopt;
        *io.target = *v * io.scale;
    }
    // The deposit is typed in whole tokens and kept in cents in 64 bits: 25 becomes 2500.
    o.signup_deposit_cents = qint64(signup_deposit) * 100;
    if (p.isSet(QStringLiteral("prize-split"))) {
        const auto v = int_list(p.value(QStringLiteral("prize-split")), 6);
        if (!v) {
            *error = QStringLiteral("--prize-split wants six whole percentages");
            return std::nullopt;
        }
        // The six values go into the prize split in the order the help text lists them; whether
        // they form a valid split is left to check().
        o.split = {(*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5]};
    }
    if (p.isSet(QStringLiteral("limits"))) {
        // Needs exactly two numbers per bet kind; whether each pair is in order is left to
        // check().
        const auto v = int_list(p.value(QStringLiteral("limits")), 2 * kBetKindCount);
        if (!v) {
            *error = QStringLiteral("--limits wants 28 whole numbers");
            return std::nullopt;
        }
        for (int i = 0; i < 2 * kBetKindCount; ++i)
            o.limits.values[std::size_t(i)] = (*v)[i];
    }
    if (p.isSet(QStringLiteral("house-name")))
        o.house_name = p.value(QStringLiteral("house-name"));
    if (p.isSet(QStringLiteral("admin-name")))
        o.admin_name = p.value(QStringLiteral("admin-name"));
    if (p.isSet(QStringLiteral("admin-password")))
        o.admin_password = p.value(QStringLiteral("admin-password"));
    // File options are stored only as paths; nothing is opened here.
    const struct {
        const char *name;
        QString *target;
    } files[] = {
        {"admin-password-file", &o.admin_password_file}, {"offer-statement", &o.offer_statement},
        {"web-token-file", &o.web_token_file},           {"web-cert", &o.web_certificate_file},
        {"web-key", &o.web_key_file},
    };
    for (const auto &f : files) {
        if (p.isSet(QString::fromLatin1(f.name)))
            *f.target = p.value(QString::fromLatin1(f.name));
    }
    if (p.isSet(QStringLiteral("hash-cost"))) {
        const QString c = p.value(QStringLiteral("hash-cost"));
        // Matched exactly and with case, so "Moderate" is refused.
        if (c == u"minimal")
            o.hash_cost = ServerOptions::HashCost::Minimal;
        else if (c == u"interactive")
            o.hash_cost = ServerOptions::HashCost::Interactive;
        else if (c == u"moderate")
            o.hash_cost = ServerOptions::HashCost::Moderate;
        else {
            *error = QStringLiteral("--hash-cost is minimal, interactive or moderate");
            return std::nullopt;
        }
    }
    // --console is a plain flag: it is either set or not.
    o.console = p.isSet(QStringLiteral("console"));
    // value() of an option that was not given is empty, which leaves import_sqlite empty.
    o.import_sqlite = p.value(QStringLiteral("import-sqlite"));
    // check() runs last, on the fully filled struct, so combinations such as the start and end
    // balance are judged on their final values.
    const QString problem = o.check();
    if (!problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    return o;
}

} // namespace dk::srv
