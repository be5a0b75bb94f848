/*
 * Runs the server. It owns the database, the account, bank and records stores, the session hub,
 * the password hasher and the game cycle, and binds them into one ServerContext that handlers and
 * the game share. start() must succeed before anything is served: it checks options, opens and
 * locks the database, migrates the schema, seeds the house and administrator, refunds an
 * interrupted game, then listens and begins the game. Each line received is decoded, routed by
 * name, and checked for value count and access before its handler runs. A closed connection logs
 * out its accounts as an exit would, and the operator drives the server through run_command.
 */
#include "server/game_server.h"

#include "core/net/wire_codec.h"
#include "server/game/game_cycle.h"
#include "server/handlers/handlers.h"
#include "server/name_rules.h"
#include "server/net/client_session.h"
#include "server/net/complaint_log.h"
#include "server/net/listener.h"
#include "server/net/readiness.h"
#include "server/net/request.h"
#include "server/net/session_hub.h"
#include "server/net/wire_line.h"
#include "server/payments_desk.h"
#include "server/private_files.h"
#include "server/random_text.h"
#include "server/request_stats.h"
#include "server/server_context.h"
#include "server/server_log.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/database.h"
#include "server/store/password_hasher.h"
#include "server/store/records.h"
#include "server/store/schema.h"
#include "server/web/operator_site.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

// Info and above are logged by default; the debug lines about connections and requests stay off
// unless enabled.
Q_LOGGING_CATEGORY(lc_server, "dk.server", QtInfoMsg)

namespace dk::srv {
namespace {

// Interactive is the fallback, also for any value outside the enum.
PasswordHasher::Cost hasher_cost(ServerOptions::HashCost c)
{
    switch (c) {
    case ServerOptions::HashCost::Minimal:
        return PasswordHasher::Cost::Minimal;
    case ServerOptions::HashCost::Moderate:
        return PasswordHasher::Cost::Moderate;
    case ServerOptions::HashCost::Interactive:
        break;
    }
    return PasswordHasher::Cost::Interactive;
}

// Hash input for the seeded accounts: the uppercase hex MD5 of the password's Latin-1 bytes.
QString md5_text(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

GameServer::GameServer(ServerOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
    , db_(std::make_unique<Database>())
    , accounts_(std::make_unique<AccountStore>(*db_))
    , bank_(std::make_unique<Bank>(*db_))
    , records_(std::make_unique<Records>(*db_))
    , hub_(std::make_unique<SessionHub>())
    , readiness_(std::make_unique<Readiness>())
    , hasher_(std::make_unique<PasswordHasher>(hasher_cost(options_.hash_cost)))
    , stats_(std::make_unique<RequestStats>())
{
    // The stores hold references to *db_, and the context holds references to every part, so all
    // of them must live as long as the server.
    hasher_->set_max_queued(options_.max_password_checks);
    hub_->set_event_window_ms(options_.events_flush_ms);
    ctx_ = std::make_unique<ServerContext>(
        ServerContext{options_, *db_, *accounts_, *bank_, *records_, *hub_, *hasher_, *stats_, nullptr, {}, {}});
    game_ = std::make_unique<GameCycle>(*ctx_);
    // game_cycle stays null in the context until the cycle exists, since GameCycle is built from
    // that same context.
    ctx_->game_cycle = game_.get();
    // door_log_ has the server as its parent, so Qt deletes it with the server.
    door_log_ = new ComplaintLog(QString(), options_.complaint_period_ms, this);
}

GameServer::~GameServer()
{
    // stopping_ makes on_closed return at once, so teardown logs no one out and writes nothing to
    // the stores.
    stopping_ = true;
    if (listener_)
        listener_->close();
    // Iterating a copy keeps the loop independent of any change to the hub's list while sessions
    // are deleted.
    const QList<ClientSession *> sessions = hub_->sessions();
    for (ClientSession *s : sessions) {
        // The session's signals to the server are cut before it is deleted.
        s->disconnect(this);
        delete s;
    }
}

bool GameServer::start(QString *error)
{
    const QString problem = options_.check();
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // The serving lock and the schema come before seeding, and before the books are touched.
    if (!open_database(error) || !prepare_store(error))
        return false;
    if (!seed_accounts(error))
        return false;
    // A game that an earlier run left unfinished cannot be finished now:
    // every ticket it still held goes back to its buyer.
    if (const int refunded = bank_->refund_all_held())
        qCInfo(lc_server, "refunded %d tickets of an interrupted game", refunded);
    // Both counts are logged only when they are not zero.
    if (const int ended = records_->end_interrupted_games(QDateTime::currentDateTime()))
        qCInfo(lc_server, "marked %d interrupted games as not played", ended);

    listener_ = new Listener(this);
    // Thousands of players connect within a minute when a server starts: a
    // short queue of connections not yet accepted would refuse or reset some.
    listener_->setListenBacklogSize(1024);
    // The connection is made before listen, so no accepted descriptor arrives without a receiver.
    connect(listener_, &Listener::accepted, this, &GameServer::on_new_connection);
    if (!listener_->listen(options_.host, options_.port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(options_.host.toString())
                         .arg(options_.port)
                         .arg(listener_->errorString());
        return false;
    }
    // The site starts only when web_port holds a value. It starts before the game begins, so game
    // data built later carries its addresses.
    if (options_.web_port && !start_site(error))
        return false;
    // The game cycle begins only after every earlier step succeeded; a failed start leaves it
    // idle.
    game_->begin();
    return true;
}

bool GameServer::open_database(QString *error)
{
    // A second call keeps the database that is already open.
    if (db_->is_open())
        return true;
    const QString path = options_.db_path.isEmpty() ? QStringLiteral(":memory:") : options_.db_path;
    QString db_error;
    if (!db_->open(path, &db_error)) {
        if (error)
            *error = QStringLiteral("cannot open the database %1: %2").arg(Database::display_name(path), db_error);
        return false;
    }
    return true;
}

// Only the server that holds the serving lock touches the schema and the
// books; a second server on the same database must wait for it.
bool GameServer::prepare_store(QString *error)
{
    QString problem;
    // Taken is the only case that leaves problem empty and lets the schema migrate.
    switch (db_->try_serving_lock()) {
    case Connection::Lock::Taken:
        break;
    case Connection::Lock::Held:
        problem = QStringLiteral("another dk-server serves this database");
        break;
    case Connection::Lock::Failed:
        problem = QStringLiteral("cannot take the serving lock: %1").arg(db_->last_error());
        break;
    }
    if (problem.isEmpty())
        migrate_schema(*db_, &problem);
    if (problem.isEmpty())
        db_->on_lost([this](const QString &reason) { on_database_lost(reason); });
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}

void GameServer::on_database_lost(const QString &reason)
{
    qCCritical(lc_server, "the database connection is lost: %s", qPrintable(reason));
    // Nothing more can be written: no new player may come in.
    if (listener_)
        listener_->close();
    // Sessions already open are not closed here; receivers of database_lost decide what follows.
    Q_EMIT database_lost(reason);
}

bool GameServer::start_site(QString *error)
{
    site_ = std::make_unique<OperatorSite>(*this);
    if (!site_->listen(options_.web_host, *options_.web_port, error))
        return false;
    // The game data hands clients the site's own addresses.
    options_.help_url = site_->url(u"/help");
    options_.status_url = site_->url(u"/server-status");
    options_.top_up_urls = site_->card_urls();
    return true;
}

quint16 GameServer::port() const
{
    // Returns 0 before start() has made the listener.
    return listener_ ? listener_->serverPort() : 0;
}

bool GameServer::seed_accounts(QString *error)
{
    // Both names are checked on every start, even when the accounts already exist.
    if (!valid_player_name(options_.house_name) || !valid_player_name(options_.admin_name)) {
        if (error)
            *error = QStringLiteral("the house and administrator names must be valid player names");
        return false;
    }
    auto house = accounts_->house();
    // The house is created only once. Its random password is hashed and then discarded.
    if (!house) {
        NewAccount a;
        a.name = options_.house_name;
        a.serial = random_text(16, kSerialAlphabet);
        a.password_hash = hasher_->hash_now(md5_text(random_text(16, kPasswordAlphabet)));
        a.is_house = true;
        a.machine_bios = a.machine_disk = QStringLiteral("`");
        if (accounts_->create(a) == 0) {
            if (error)
                *error = QStringLiteral("cannot create the house account %1").arg(a.name);
            return false;
        }
        house = accounts_->house();
    }
    // house_code_ is empty only when the house could not be read back.
    house_code_ = house ? house->name : QString();

    // The password the operator chose, if any.
    QString chosen = options_.admin_password;
    // A password file overrides admin_password. Its trimmed content must not be empty, or start
    // fails.
    if (!options_.admin_password_file.isEmpty()) {
        QString why;
        const auto bytes = read_private_file(options_.admin_password_file, 1024, &why);
        if (!bytes || bytes->trimmed().isEmpty()) {
            if (error)
                *error = QStringLiteral("--admin-password-file: %1")
                             .arg(bytes ? QStringLiteral("%1 is empty").arg(options_.admin_password_file) : why);
            return false;
        }
        chosen = QString::fromUtf8(bytes->trimmed());
        admin_password_file_ = options_.admin_password_file;
    }
    auto admin = accounts_->by_name(options_.admin_name);
    // A password is set only for a new administrator or a chosen password. An existing
    // administrator with no chosen password keeps its old hash, and admin_password_ stays empty.
    if (!admin || !chosen.isEmpty()) {
        admin_password_ = chosen.isEmpty() ? random_text(12, kPasswordAlphabet) : chosen;
        // Never in the log: the password waits for the operator in a file
        // only the server's user may read, written before the account
        // exists, so that a failure cannot lose it.
        const QString folder = options_.state_folder();
        // The password is written to the state folder only when no password file was given and the
        // folder is known.
        if (admin_password_file_.isEmpty() && !folder.isEmpty()) {
            const QString path = QDir(folder).filePath(QStringLiteral("admin-password"));
            QString why;
            if (!write_private_file(path, admin_password_.toUtf8() + '\n', &why)) {
                if (error)
                    *error = QStringLiteral("cannot keep the administrator's password: %1").arg(why);
                return false;
            }
            admin_password_file_ = path;
        }
    }
    if (!admin) {
        NewAccount a;
        a.name = options_.admin_name;
        a.serial = random_text(16, kSerialAlphabet);
        a.password_hash = hasher_->hash_now(md5_text(admin_password_));
        a.is_admin = true;
        // The administrator's referrer is the house when there is one, and 0 otherwise.
        a.referrer_id = house ? house->id : 0;
        a.fun_credit = options_.fun_credit;
        a.machine_bios = a.machine_disk = QStringLiteral("`");
        if (accounts_->create(a) == 0) {
            if (error)
                *error = QStringLiteral("cannot create the administrator account %1").arg(a.name);
            return false;
        }
        admin_serial_ = a.serial;
    } else if (!chosen.isEmpty()) {
        // A chosen password replaces an existing administrator's hash on every start.
        accounts_->set_password_hash(admin->id, hasher_->hash_now(md5_text(admin_password_)));
        admin_serial_ = admin->serial;
    }
    return true;
}

void GameServer::on_new_connection(qintptr descriptor)
{
    // Session ids grow by one per connection, including connections refused at the door.
    auto *session = new ClientSession(descriptor, *readiness_, next_session_id_++, options_.max_line_bytes,
                                      options_.send_limits, this);
    const QHostAddress address = session->peer_host();
    // The session is built first to learn the peer address. A refused session is deleted at once,
    // before it joins the hub or counts in admitted_.
    if (const QString refusal = refusal_at_door(address); !refusal.isEmpty()) {
        door_log_->complain(Complaint::RefusedConnection,
                            QStringLiteral("%1: connection refused: %2").arg(address.toString(), refusal));
        delete session;
        return;
    }
    // admitted_ counts admitted sessions per address and is lowered again in on_closed.
    ++admitted_[address];
    session->set_complaint_period(options_.complaint_period_ms);
    session->set_line_timeout(options_.line_timeout_ms);
    session->set_login_timeout(options_.login_timeout_ms);
    // The session owes an answer while the hasher still holds a check for its id. The lambda
    // captures the hasher and the id, not the session.
    session->set_answer_owed([hasher = hasher_.get(), owner = session->id()] { return hasher->busy(owner); });
    connect(session, &ClientSession::line_received, this, &GameServer::on_line);
    connect(session, &ClientSession::bad_line, this, &GameServer::on_bad_line);
    connect(session, &ClientSession::closed, this, &GameServer::on_closed);
    hub_->add(session);
    qCDebug(lc_server, "connection %s", qPrintable(session->peer()));
}

QString GameServer::refusal_at_door(const QHostAddress &address) const
{
    // A limit of 0 or less means no limit.
    const int most = options_.max_connections_per_address;
    const int most_guests = options_.max_guests_per_address;
    // Far from both limits (the usual case) the sessions need no counting.
    const int admitted = admitted_.value(address);
    // admitted_ is never below the live or guest count, so being under both limits there proves
    // the live counts are under them too.
    if ((most <= 0 || admitted < most) && (most_guests <= 0 || admitted < most_guests))
        return {};
    // Only live connections count: one that has closed, or is closing, has
    // left its place already, though closed() has not arrived yet.
    int live = 0, guests = 0;
    for (const ClientSession *s : hub_->sessions()) {
        if (s->is_open() && s->peer_host() == address) {
            ++live;
            if (!s->logged_in())
                ++guests;
        }
    }
    // Example: with a limit of 4 and four open sessions from the address, a fifth connection is
    // refused.
    if (most > 0 && live >= most)
        return QStringLiteral("it holds %1 connections").arg(live);
    if (most_guests > 0 && guests >= most_guests)
        return QStringLiteral("it holds %1 connections without a login").arg(guests);
    return {};
}

void GameServer::on_bad_line(ClientSession *session, const QString &reason)
{
    // Here a bad line only becomes a complaint on its session; nothing is sent back from this
    // function.
    session->complain(Complaint::BadLine, QStringLiteral("ignored: ") + reason);
}

void GameServer::on_line(ClientSession *session, const QByteArray &line)
{
    QElapsedTimer timer;
    timer.start();
    // Checks run in order: decode, request name, route, value count, access. The first failure
    // ends the request as a bad line.
    const DecodedRequest decoded = decode_request(line);
    if (!decoded.ok()) {
        on_bad_line(session, QStringLiteral("does not decipher (%1)").arg(describe(decoded.error)));
        return;
    }
    const auto request = parse_request(decoded.text());
    if (!request) {
        on_bad_line(session, QStringLiteral("no request name"));
        return;
    }
    const Route *route = find_route(request->command);
    if (!route) {
        on_bad_line(session, QStringLiteral("unknown request %1").arg(log_text(request->command, 64)));
        return;
    }
    if (request->count() < route->min_values) {
        on_bad_line(session, QStringLiteral("%1 with %2 of %3 values")
                                 .arg(log_text(request->command))
                                 .arg(request->count())
                                 .arg(route->min_values));
        return;
    }
    // Player routes need a login and Admin routes need the admin flag; any other access passes.
    if ((route->access == Access::Player && !session->logged_in()) ||
        (route->access == Access::Admin && !session->is_admin)) {
        on_bad_line(session, QStringLiteral("%1 not allowed on this connection").arg(log_text(request->command)));
        return;
    }
    qCDebug(lc_server, "%s: %s", qPrintable(session->peer()), qPrintable(log_text(request->command)));
    route->handler(*ctx_, *session, *request);
    // Runs after every handled request, whatever the route.
    session->follow_login();
    // Time is recorded in milliseconds, and only for requests that reached a handler.
    stats_->add(RequestStats::module_of_request(request->command), double(timer.nsecsElapsed()) / 1e6);
    Q_EMIT request_handled(request->command);
}

void GameServer::on_closed(ClientSession *session)
{
    // During destruction sessions are deleted directly and nobody is logged out.
    if (stopping_)
        return;
    // A lost connection is a logout: seats are left as by an exit, so the
    // books stay whole whatever the phase.
    const QList<qint64> accounts = session->virtual_accounts.values();
    if (session->logged_in())
        log_out_account(*ctx_, *session, session->account_id);
    for (qint64 id : accounts)
        log_out_account(*ctx_, *session, id);
    hasher_->drop(session->id());
    // The count is erased when it reaches zero, so the map holds only addresses with admitted
    // sessions.
    if (auto it = admitted_.find(session->peer_host()); it != admitted_.end() && --it.value() <= 0)
        admitted_.erase(it);
    hub_->remove(session);
    // deleteLater is used because the session emitted the signal that led here.
    session->deleteLater();
    qCDebug(lc_server, "closed %s", qPrintable(session->peer()));
}

void GameServer::force_exit()
{
    game_->force_exit();
}

void GameServer::force_logout()
{
    hub_->broadcast(WireLine(u"qz_force_all_players_logout&"));
    // Clients count down and log out themselves; whoever is still here after
    // the countdown and a grace period is disconnected.
    QTimer::singleShot(options_.forced_logout_seconds * 1000 + options_.forced_logout_grace_ms, this,
                       &GameServer::close_logged_in_sessions);
}

void GameServer::close_logged_in_sessions()
{
    const QList<ClientSession *> sessions = hub_->sessions();
    for (ClientSession *s : sessions) {
        // Only logged-in sessions are closed; guests stay connected.
        if (s->logged_in())
            s->close();
    }
}

void GameServer::set_notification(const QString &text)
{
    // An empty or all-blank text clears the notification.
    ctx_->notification = wire_safe(text).trimmed();
}

QString GameServer::run_command(const QString &line)
{
    // The first word, lowercased, picks the command; the rest keeps its case.
    const QString command = line.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
    const QString rest = line.section(u' ', 1, -1, QString::SectionSkipEmpty);
    if (command == u"exit") {
        force_exit();
        return QStringLiteral("every player was made to leave the games");
    }
    if (command == u"logout") {
        force_logout();
        return QStringLiteral("forced logout sent; clients close in %1 seconds").arg(options_.forced_logout_seconds);
    }
    if (command == u"notify") {
        set_notification(rest);
        return rest.isEmpty() ? QStringLiteral("notification cleared")
                              : QStringLiteral("notification set for every later game load");
    }
    if (command == u"card") {
        // toInt gives 0 for text that is not a number, which issue_card rejects, so bad input
        // shows the usage.
        const int tokens = rest.toInt();
        const QString id = issue_card(tokens);
        if (id.isEmpty())
            return QStringLiteral("usage: card TOKENS (1 to 100000)");
        return QStringLiteral("top-up card of %1 tokens: Payment ID %2").arg(tokens).arg(id);
    }
    // Commands the payments desk knows are answered there, before status and help are checked.
    if (auto answer = PaymentsDesk(*bank_).run(command, rest))
        return *answer;
    if (command == u"status") {
        const Books b = bank_->books();
        return QStringLiteral(
                   "game %1, round %2, %3 users online, %4 connections; books: accounts %5, system %6, held %7; "
                   "bets: %8 accepted, requests refused: %9 late, %10 for other reasons")
            .arg(game_->game_id())
            .arg(game_->current_round())
            .arg(hub_->users_online())
            .arg(hub_->sessions().size())
            .arg(money_text(b.accounts), money_text(b.system), money_text(b.held))
            .arg(game_->bets_accepted())
            .arg(game_->bets_refused_late())
            .arg(game_->bets_refused_other());
    }
    // An empty line shows the help.
    if (command == u"help" || command.isEmpty()) {
        return QStringLiteral("commands: exit | logout | notify TEXT | notify | card TOKENS | %1 | status | quit")
            .arg(PaymentsDesk::help());
    }
    return QStringLiteral("unknown command %1; try help").arg(command);
}

QString GameServer::issue_card(int tokens, const QString &asked_by)
{
    QString id;
    // Tokens are stored in hundredths, so 25 tokens make a card of 2500. A result of 0 from
    // create_card counts as failure.
    if (tokens < 1 || tokens > 100000 || bank_->create_card(qint64(tokens) * 100, &id) == 0)
        return {};
    // The Payment ID pays once to whoever types it: the log keeps only its
    // end, enough to match a complaint to the card.
    qCInfo(lc_server, "top-up card of %d tokens issued for %s (Payment ID ending %s)", tokens, qPrintable(asked_by),
           qPrintable(id.right(4)));
    return id;
}

bool GameServer::advance()
{
    return game_->advance();
}

GameCycle &GameServer::game()
{
    return *game_;
}
Bank &GameServer::bank()
{
    return *bank_;
}
AccountStore &GameServer::accounts()
{
    return *accounts_;
}
Records &GameServer::records()
{
    return *records_;
}
SessionHub &GameServer::hub()
{
    return *hub_;
}
Database &GameServer::database()
{
    return *db_;
}
int GameServer::connections() const
{
    // Counts every session in the hub, logged in or not, including ones whose closed() has not
    // arrived yet.
    return int(hub_->sessions().size());
}

} // namespace dk::srv
