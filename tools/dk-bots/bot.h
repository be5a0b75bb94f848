#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <array>

namespace dk {
class RawFields;
}
namespace dk::srv {
class Readiness;
}

namespace dk::bots {

class BotLink;

struct BotOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 1103;
    QString referral = QStringLiteral("house");
    QString prefix = QStringLiteral("bot");
    QString password = QStringLiteral("bot-password");
    QStringList rooms = {QStringLiteral("r0"), QStringLiteral("r5"), QStringLiteral("r10"), QStringLiteral("r25"),
                         QStringLiteral("r100")};
    int games = 0; // leave after this many games played; 0: never
    int max_bet_delay_ms = 3000;
    bool verbose = false;
    // A lobby visitor: logs in and hears every broadcast, but joins no game;
    // done once it has heard a game through.
    bool watcher = false;
    // On a loopback server, each bot connects from an address of its own in
    // 127.0.0.0/8, as players on many machines would: the server shares the
    // password work, and caps connections, per address.
    bool spread_addresses = false;
};

// The monotonic clock every bot process shares, in nanoseconds, so that the
// figures of several processes can be merged.
qint64 monotonic_ns();

// What the swarm learns from each bot. A round's key is "game/round".
struct BotEvents {
    virtual ~BotEvents() = default;
    // index: the bot's key().
    virtual void round_stop_seen(int index, const QString &key, qint64 ns) = 0;
    // The bot has read every winners line of the round: "qz_after_round_winners" follows them.
    virtual void winners_held(int index, const QString &key, qint64 ns) = 0;
    virtual void bets_broadcast_seen(int records, int below_floor) = 0;
    // A game's start and its published numbers: the window the load report
    // measures the server's CPU over.
    virtual void game_edge_seen(bool start, qint64 ns) = 0;
    virtual void bot_finished(int index) = 0;
    virtual void bot_failed(int index, const QString &why) = 0;
};

// One protocol player: registers through the referral code (or logs in when
// the server knows its machine), joins a room at every ticket sale it can
// afford, places random legal bets every round, and checks that every bet
// it placed was settled as the table pays.
class Bot : public QObject {
    Q_OBJECT
public:
    // readiness: the process's set of connections, which must outlive the bot.
    Bot(int index, const BotOptions &options, BotEvents &events, dk::srv::Readiness &readiness,
        QObject *parent = nullptr);
    ~Bot() override;

    void start();
    void stop();

    QString name() const { return name_; }
    // How the swarm tells this bot from the others: its number, negative for
    // a watcher (watchers are numbered apart).
    int key() const { return options_.watcher ? -index_ : index_; }
    qint64 bets_sent = 0;
    qint64 bets_accepted = 0;
    qint64 bets_refused_late = 0; // arrived after the round had closed
    qint64 bets_refused = 0;      // for any other reason
    qint64 rounds_settled = 0;    // rounds with own bets whose result matched
    qint64 rounds_mismatched = 0; // a win missing, or of the wrong amount
    int games_played = 0;
    bool observer = false; // counts every bet record broadcast
    // The bytes of every line heard from a game's start to its numbers.
    qint64 bytes_in_game = 0;

private:
    void on_line(QByteArrayView line);
    void on_load(const RawFields &f);
    void on_states(const RawFields &f, int first); // five states in the wire room order
    void on_bets_answer(const RawFields &f);
    void on_own_win(QByteArrayView record); // its own record of a winners line
    void try_join();
    void place_bets(int round);
    // Code "4" to a registration or login may mean the server's password
    // checks are queued full: start over a second later, a few times.
    bool retry_when_busy(const QString &code);
    void leave_table();
    void send(QStringView command, const QStringList &values = {});
    void log(const QString &text) const;

    int index_;
    BotOptions options_;
    BotEvents &events_;
    BotLink *link_;
    QRandomGenerator random_;
    QString name_;
    QByteArray winner_mark_; // "}name~": where a winners record of this bot starts
    QString bios_, disk_;
    QString serial_;
    QString id_;
    QString game_id_;
    double stamp_floor_ = 0;
    std::array<int, 28> limits_{};
    int start_balance_ = 2000;
    int fun_credit_ = 0;
    double deposits_ = 0;
    QHash<QString, QString> room_state_; // by room code
    QStringList refused_rooms_;          // this game's rooms that refused a seat
    QString room_;                       // seated here, empty when not
    QString entry_;
    qint64 balance_ = 0;
    bool joining_ = false;
    bool logged_in_ = false;
    bool registered_now_ = false;
    int busy_retries_ = 0; // refusals of a server whose password work was queued full
    int round_ = 0;
    int stopped_round_ = 0; // the last round whose stop this bot heard
    int pending_round_ = 0;
    bool bets_open_ = false;
    // The bets of the round the server accepted, and what they must return.
    QList<QPair<int, qint64>> pending_bets_;
    QList<QPair<int, qint64>> round_bets_;
    qint64 pending_total_ = 0;
    qint64 expected_return_ = -1;
    bool win_seen_ = false;
    bool in_game_ = false; // between a game's start and its numbers
    bool watched_game_ = false;
};

} // namespace dk::bots
