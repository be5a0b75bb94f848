#pragma once

#include "server/game/room.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>

namespace dk::srv {

struct Account;
struct ServerContext;
class WireLine;

// One clock for all five rooms: ticket sales, the start, the rounds, the end
// in Keepers or Dasher Mode, the numbers published after the game, the pause,
// and the next game. It also seats players and takes their bets, since both
// depend on where the clock stands.
class GameCycle : public QObject {
    Q_OBJECT
public:
    enum class Stage { TicketSales, Playing, Pause };
    enum class Phase { None = 0, BetsOpen = 1, BetsClosed = 2 };

    explicit GameCycle(ServerContext &ctx, QObject *parent = nullptr);
    ~GameCycle() override;

    // Announces the first game.
    void begin();
    // Runs the next step of the schedule now instead of at its time. The
    // tests' clock; returns false when nothing is pending.
    bool advance();
    QString pending_step() const { return pending_name_; }

    Stage stage() const { return stage_; }
    Phase phase() const { return phase_; }
    int current_round() const { return round_; }
    int rounds_played() const { return rounds_played_; }
    const QString &game_id() const { return game_id_; }
    std::uint32_t k1() const { return k1_; }
    std::uint32_t k2() const { return k2_; }
    std::uint32_t seed() const { return seed_; }
    const QList<int> &numbers() const { return numbers_; }
    qint64 stamp_floor() const { return stamp_floor_; }
    const Room &room(RoomId id) const { return rooms_[std::size_t(id)]; }
    bool any_room_running() const;
    // Whole seconds left in the current phase of the schedule.
    int seconds_left() const;

    QString game_start_time() const;
    QString last_game_time() const;
    int last_game_seconds() const { return last_game_seconds_; }
    QString play_time() const;

    enum class JoinResult { Joined, NoFunds, Refused };
    JoinResult join(const Account &account, RoomId room, qint64 *ticket_id);
    // The seat of ticket_id if one of owners holds it; 0 when there is none.
    qint64 seat_owner(qint64 ticket_id) const;
    // Leaves a seat: refunded during ticket sales, forfeited once the game runs.
    bool leave(qint64 ticket_id);
    // The account logged out or lost its connection: a seat in ticket sales
    // is left as by an exit; a seat in a game that runs stays to the end
    // (its balance and rank count, it places no more bets).
    void leave_all(qint64 account_id);

    enum class BetResult { Accepted, WrongSession, WrongRound, WrongBalance };
    BetResult place_bets(qint64 account_id, const QString &name, qint64 ticket_id, int round, qint64 balance_before,
                         const QString &bets);
    // A refusal the handler made before asking place_bets.
    void count_refusal() { ++bets_refused_other_; }

    // The operator's forced exit: every game in play is called off and every
    // ticket of it refunded.
    void force_exit();

    qint64 bets_accepted() const { return bets_accepted_; }
    // The seated players' lines sent after a login, encoded once for every
    // login until a seat or a balance changes.
    const QByteArray &game_players_bytes() const;
    // Bets requests refused because their round had closed before they
    // arrived, and those refused for any other reason.
    qint64 bets_refused_late() const { return bets_refused_late_; }
    qint64 bets_refused_other() const { return bets_refused_other_; }

Q_SIGNALS:
    void round_closed(int round);
    void game_finished(const QString &game_id);
    void game_announced(const QString &game_id);

private:
    using Step = void (GameCycle::*)();
    void schedule(int ms, Step step, const char *name);
    void run_pending();

    void announce_game();
    void start_game();
    void open_round();
    void close_round();
    void finish_game();

    void settle_round(int number);
    void end_room(Room &room, bool dasher);
    void cancel_room(Room &room, const QString &reason);
    void broadcast_exit(const Room &room, const Entry &entry);
    void flush_bets();
    void pick_numbers();
    // Every step of the schedule and every call that may move a seat or a
    // balance makes the cached players lines stale.
    void seats_changed() { players_stale_ = true; }
    BetResult check_bets(const Room *room, const Entry *entry, qint64 account_id, const QString &name, int round,
                         qint64 balance_before, const QString &bets_text, QList<PlacedBet> *bets) const;

    ServerContext &ctx_;
    QTimer timer_;
    QTimer bets_flush_timer_;
    Step pending_ = nullptr;
    QString pending_name_;
    QDeadlineTimer deadline_;

    bool first_game_announced_ = false;
    Stage stage_ = Stage::Pause;
    Phase phase_ = Phase::None;
    int round_ = 0;
    int rounds_played_ = 0;
    QString game_id_;
    std::uint32_t k1_ = 0, k2_ = 0, seed_ = 0;
    QList<int> numbers_;
    qint64 stamp_floor_ = 0;
    QDateTime scheduled_start_;
    QDateTime started_at_;
    QDateTime pause_started_;
    QDateTime last_game_start_;
    int last_game_seconds_ = 0;
    std::array<Room, kRoomCount> rooms_;
    // Players holding a ticket of this game that was not refunded.
    QSet<qint64> ticket_holders_;
    QList<QStringList> pending_bets_;
    qint64 bets_accepted_ = 0;
    qint64 bets_refused_late_ = 0;
    mutable QByteArray players_bytes_;
    mutable bool players_stale_ = true;
    qint64 bets_refused_other_ = 0;
};

} // namespace dk::srv
