#pragma once

#include "core/table/bet_catalogue.h"
#include "server/game/prizes.h"
#include "server/handlers/login_delays.h"
#include "server/net/send_limits.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <climits>
#include <optional>

namespace dk::srv {

// Published generator parameters fixed in advance, for tests only.
struct FixedNumbers {
    std::uint32_t k1 = 1;
    std::uint32_t k2 = 0;
    std::uint32_t seed = 0;
};

struct ServerOptions {
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 1103; // 0: any free port
    QString db_path;     // a SQLite file, ":memory:" for a throw-away database, or a postgresql:// URI

    // The schedule. Milliseconds, so that tests can run whole games quickly;
    // the client is told whole seconds.
    int ticket_ms = 60'000;
    int first_ticket_ms = -1; // ticket sales of the first game after the start; -1: ticket_ms
    int bet_ms = 20'000;
    int result_ms = 10'000;
    int pause_ms = 60'000;
    // Tests step the schedule themselves with GameServer::advance().
    bool manual_clock = false;

    int rounds = 300;
    int start_balance = 2000;
    int end_balance = 5000;
    int min_players = 2;
    int room_capacity = 1000;
    int late_join_rounds = -1; // a late join is accepted up to this round; -1: in every round
    PrizeSplit split;
    BetLimits limits = BetLimits::defaults();

    // Accounts.
    QString house_name = QStringLiteral("house");
    QString admin_name = QStringLiteral("admin");
    QString admin_password; // empty: a random one, printed once
    int fun_credit = 20;    // Fun Room games a new account starts with
    qint64 signup_deposit_cents = 0;
    int max_users = 5000;
    int login_wait_seconds = 10;
    enum class HashCost { Minimal, Interactive, Moderate } hash_cost = HashCost::Interactive;

    // Operator settings the client receives with the game data.
    int forced_logout_seconds = 30;
    int forced_logout_grace_ms = 5000; // then the server closes whoever is left
    // The operator's pages; empty (sent as the empty marker) unless the web
    // site runs, which fills them with its own addresses.
    QString help_url;
    QString status_url;
    QStringList top_up_urls; // the 25, 50, 100 and 300 token cards
    int min_withdrawal = 10;
    QString currencies = QStringLiteral("BTC|ETH|LTC|USDT");
    int stats_refresh_seconds = 10;

    // Connections.
    qsizetype max_line_bytes = 262'144;
    SendLimits send_limits;
    int bets_flush_ms = 100; // other players' bets are broadcast in batches
    int events_flush_ms = 100; // and so are logins, logouts, joins and exits
    int line_timeout_ms = 30'000;     // a line left incomplete this long closes its connection
    int max_guests_per_address = 64;  // connections not logged in, per address; 0: no limit
    int max_password_checks = 32;     // password work queued at once; more is refused
    int login_timeout_ms = 60'000;    // without a login, this long without a request closes a connection
    // Connections from one address, logged in or not; 0: no limit. A family
    // or a small office behind one NAT still fits.
    int max_connections_per_address = 32;
    int complaint_period_ms = 60'000; // a few complaints of a kind per connection and period are logged

    // The operator's web site (--web); off without a port.
    std::optional<quint16> web_port;
    QHostAddress web_host = QHostAddress::LocalHost;
    // The client program the site offers for download, and the version its
    // download page names (0: this build's own).
    QString offer_program;
    int offer_version = 0;

    bool console = false; // operator commands on stdin
    // dk-server --import-sqlite FILE: copy FILE into the (PostgreSQL)
    // database of db_path, then exit.
    QString import_sqlite;
    std::optional<FixedNumbers> fixed_numbers;

    // The web site's guards. The signed version statement it serves as it is
    // at /version.json (empty: none).
    QString offer_statement;
    // The operator's token for selling top-up cards over the web, read from a
    // file only its owner may read; empty: the site sells none.
    QString web_token_file;
    int web_cards_per_minute = 20;
    // TLS: PEM certificate chain and key; the site's addresses then use https.
    QString web_certificate_file;
    QString web_key_file;
    int web_request_timeout_ms = 15'000; // to read a whole request, however slowly it comes
    int web_max_connections = 512;
    int web_max_per_address = 16;
    // The administrator's password, read from a file only its owner may read
    // (it replaces admin_password).
    QString admin_password_file;
    // Accounts under attack.
    int max_registrations_per_hour = 10; // accounts registered from one address in an hour; 0: no limit
    GuessLimits guess_limits;            // failed logins, per account and per address

    // The client offers "Join Game" for as long as a room runs, so by default
    // the server seats a player in every round of it.
    int late_join_limit() const { return late_join_rounds >= 0 ? late_join_rounds : INT_MAX; }
    int first_game_ticket_ms() const { return first_ticket_ms >= 0 ? first_ticket_ms : ticket_ms; }
    static int seconds(int ms) { return ms <= 0 ? 0 : (ms + 999) / 1000; }
    QString check() const; // empty when consistent
    // Where the server keeps files of its own (the administrator's password):
    // beside the database file; for a database that is not a file, systemd's
    // state folder or else the current one; empty for a database in memory.
    QString state_folder() const;
};

// Command line of dk-server. Returns nullopt and fills error on bad input;
// for --help and --version, sets help and puts the answer in error.
std::optional<ServerOptions> parse_server_options(const QStringList &arguments, QString *error, bool *help);
QString default_db_path();

} // namespace dk::srv
