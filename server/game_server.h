#pragma once

#include "server/server_options.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

namespace dk::srv {

class AccountStore;
class Bank;
class ClientSession;
class ComplaintLog;
class Database;
class GameCycle;
class Listener;
class Readiness;
class OperatorSite;
class PasswordHasher;
class Records;
class RequestStats;
class SessionHub;
struct ServerContext;

// The whole game server on the caller's event loop: the listening socket,
// the database, the game schedule and the request handlers. Tests run it
// in-process (port 0, millisecond timings, or the manual clock); dk-server
// runs it as a program.
class GameServer : public QObject {
    Q_OBJECT
public:
    explicit GameServer(ServerOptions options, QObject *parent = nullptr);
    ~GameServer() override;

    // Opens (and on first start creates) the database, seeds the house and
    // administrator accounts, listens, and announces the first game.
    bool start(QString *error = nullptr);
    // Connects to the database only (start does it when not done yet): a
    // standby waits on it for the serving lock before it starts.
    bool open_database(QString *error = nullptr);
    quint16 port() const;
    const ServerOptions &options() const { return options_; }

    // The house account's name, which is its referral code.
    QString house_code() const { return house_code_; }
    // Set only on the start that created the administrator account (or set
    // its password).
    QString admin_serial() const { return admin_serial_; }
    QString admin_password() const { return admin_password_; }
    // The 0600 file that holds that password; empty for a database in memory.
    QString admin_password_file() const { return admin_password_file_; }

    // Operator commands.
    void force_exit();
    void force_logout();
    void set_notification(const QString &text);
    // Issues a top-up card worth tokens (1 to 100000): its Payment ID, or an
    // empty text when none could be issued. The console and the shop both
    // issue cards through it; the log names who asked.
    QString issue_card(int tokens, const QString &asked_by = QStringLiteral("the console"));
    // One console line: "exit", "logout", "notify TEXT", "card TOKENS",
    // "status", "help". Returns what to print.
    QString run_command(const QString &line);

    // Runs the schedule's next step now (the tests' clock).
    bool advance();

    GameCycle &game();
    Bank &bank();
    AccountStore &accounts();
    Records &records();
    SessionHub &hub();
    Database &database();
    PasswordHasher &hasher() { return *hasher_; }
    int connections() const;
    // The operator's web site, when it runs.
    OperatorSite *site() { return site_.get(); }

Q_SIGNALS:
    void request_handled(const QString &command);
    // The connection to the database is gone: nothing more can be written,
    // and the server no longer listens.
    void database_lost(const QString &reason);

private:
    void on_new_connection(qintptr descriptor);
    void on_line(ClientSession *session, const QByteArray &line);
    void on_bad_line(ClientSession *session, const QString &reason);
    // Why the address may open no further connection now (it holds its
    // share of connections, or of connections without a login); empty when
    // it may.
    QString refusal_at_door(const QHostAddress &address) const;
    void on_closed(ClientSession *session);
    bool seed_accounts(QString *error);
    bool prepare_store(QString *error);
    void on_database_lost(const QString &reason);
    bool start_site(QString *error);
    void close_logged_in_sessions();

    ServerOptions options_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<Bank> bank_;
    std::unique_ptr<Records> records_;
    std::unique_ptr<SessionHub> hub_;
    std::unique_ptr<Readiness> readiness_; // outlives every session
    std::unique_ptr<PasswordHasher> hasher_;
    std::unique_ptr<RequestStats> stats_;
    std::unique_ptr<ServerContext> ctx_;
    std::unique_ptr<GameCycle> game_;
    std::unique_ptr<OperatorSite> site_;
    Listener *listener_ = nullptr;
    ComplaintLog *door_log_ = nullptr; // connections refused as they arrive
    // Connections admitted per address and not yet gone: at least the live
    // ones, since a session that closes leaves it only when closed() arrives.
    QHash<QHostAddress, int> admitted_;
    quint64 next_session_id_ = 1;
    bool stopping_ = false;
    QString house_code_;
    QString admin_serial_;
    QString admin_password_;
    QString admin_password_file_;
};

} // namespace dk::srv
