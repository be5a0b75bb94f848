/*
 * Runs one shared schedule for every room: announce_game opens ticket sales, start_game decides
 * which rooms play, open_round and close_round repeat until no room runs, then finish_game starts
 * the pause and schedules the next announce_game. Only one step is pending at a time; schedule
 * stores it, and run_pending runs it from the single-shot timer, or advance runs it under the
 * manual clock. Seating (join, leave, leave_all) and betting (place_bets, check_bets) read stage_,
 * phase_ and round_ to decide what is allowed. Accepted bets are queued in pending_bets_ and
 * broadcast by a second timer or when the round closes, while the bank and the records hold the
 * tickets' money.
 */
#include "server/game/game_cycle.h"

#include "core/rng/rng.h"
#include "server/game/game_lines.h"
#include "server/net/session_hub.h"
#include "server/request_stats.h"
#include "server/server_context.h"
#include "server/server_log.h"
#include "server/server_options.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/records.h"

#include <QElapsedTimer>

#include <cmath>
#include <sodium.h>

namespace dk::srv {
namespace {

// Wall-clock seconds with a millisecond fraction: 12345 ms gives 12.345. Seat and bet stamps use
// this form.
double now_stamp()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// An invalid time, for example before any game has started, reads as 00:00:00 rather than an empty
// string.
QString hms(const QDateTime &t)
{
    return t.isValid() ? t.time().toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
}

} // namespace

GameCycle::GameCycle(ServerContext &ctx, QObject *parent)
    : QObject(parent)
    , ctx_(ctx)
{
    // Single-shot, because each step schedules the next one itself; a repeating timer would run
    // the same step again.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GameCycle::run_pending);
    bets_flush_timer_.setSingleShot(true);
    // The flush timer starts with the first queued bet record, so the bets of one interval leave
    // as a single broadcast.
    connect(&bets_flush_timer_, &QTimer::timeout, this, &GameCycle::flush_bets);
    // rooms_ is indexed by RoomId, so each slot is told its own id; Room::info() and the exit
    // records depend on it.
    for (const RoomInfo &info : all_rooms())
        rooms_[std::size_t(info.id)].id = info.id;
}

GameCycle::~GameCycle() = default;

void GameCycle::begin()
{
    announce_game();
}

// The new step replaces any pending one. deadline_ is set even under the manual clock, so
// seconds_left still counts down while the tests drive the steps. A negative delay is clamped to
// 0.
void GameCycle::schedule(int ms, Step step, const char *name)
{
    pending_ = step;
    pending_name_ = QString::fromLatin1(name);
    deadline_ = QDeadlineTimer(qMax(ms, 0), Qt::PreciseTimer);
    if (!ctx_.options.manual_clock)
        timer_.start(qMax(ms, 0));
}

bool GameCycle::advance()
{
    if (!pending_)
        return false;
    // The timer is stopped first so the step cannot run a second time when the timer fires.
    timer_.stop();
    run_pending();
    return true;
}

void GameCycle::run_pending()
{
    seats_changed();
    // pending_ is cleared before the step runs because each step normally calls schedule for the
    // next step. Clearing it afterwards would erase that new step and stop the cycle.
    const Step step = pending_;
    pending_ = nullptr;
    pending_name_.clear();
    if (!step)
        return;
    QElapsedTimer timer;
    timer.start();
    (this->*step)();
    // The administrator's statistics count the schedule's own work too.
    int module = 0;
    // The four scheduled steps map to their statistics modules. Any other step falls under module
    // 0. The elapsed time is recorded in milliseconds.
    if (step == &GameCycle::announce_game)
        module = module::kBeforeGame;
    else if (step == &GameCycle::start_game)
        module = module::kStartGame;
    else if (step == &GameCycle::open_round)
        module = module::kRoundStart;
    else if (step == &GameCycle::close_round)
        module = module::kRoundStop;
    ctx_.stats.add(module, double(timer.nsecsElapsed()) / 1e6);
}

bool GameCycle::any_room_running() const
{
    for (const Room &r : rooms_) {
        if (r.state == RoomState::Running)
            return true;
    }
    return false;
}

int GameCycle::seconds_left() const
{
    if (!pending_)
        return 0;
    const qint64 ms = deadline_.remainingTime();
    // Rounds up to whole seconds: 1001 ms gives 2, 1000 ms gives 1, and an expired deadline gives
    // 0.
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

QString GameCycle::game_start_time() const
{
    // In the pause clients add the pause to this time to show when the next
    // game is announced, so it is the moment the pause began.
    switch (stage_) {
    case Stage::TicketSales:
        return hms(scheduled_start_);
    case Stage::Playing:
        return hms(started_at_);
    case Stage::Pause:
        break;
    }
    return hms(pause_started_);
}

QString GameCycle::last_game_time() const
{
    return hms(last_game_start_);
}

QString GameCycle::play_time() const
{
    if (stage_ != Stage::Playing || !started_at_.isValid())
        return QStringLiteral("00:00:00");
    const qint64 s = started_at_.secsTo(QDateTime::currentDateTime());
    // Elapsed play time, wrapped within one day and never negative: 3725 s shows as 01:02:05.
    return QTime(0, 0).addSecs(int(qMax<qint64>(s, 0) % 86400)).toString(QStringLiteral("hh:mm:ss"));
}

void GameCycle::pick_numbers()
{
    // With fixed numbers in the options, every game reuses the same parameters and so draws the
    // same numbers.
    if (ctx_.options.fixed_numbers) {
        k1_ = ctx_.options.fixed_numbers->k1;
        k2_ = ctx_.options.fixed_numbers->k2;
        seed_ = ctx_.options.fixed_numbers->seed;
    } else {
        // Fresh parameters from the system's secure source for every game.
        // All three stay below 2^31 so anyone can type them into a tester;
        // K1 = 1 (mod 4) and an odd K2 give the generator its full period.
        std::uint32_t r[3];
        randombytes_buf(r, sizeof r);
        // Clearing bit 31 and the two low bits, then setting bit 0, leaves K1 = 1 (mod 4). For
        // example, 0xFFFFFFFF becomes 0x7FFFFFFD.
        k1_ = (r[0] & 0x7FFFFFFCU) | 1U;
        k2_ = (r[1] & 0x7FFFFFFFU) | 1U;
        seed_ = r[2] & 0x7FFFFFFFU;
    }
    // close_round reads the number of round n as numbers_.value(n - 1).
    numbers_ = generate_numbers(std::int32_t(k1_), std::int32_t(k2_), std::int32_t(seed_), ctx_.options.rounds).numbers;
}

void GameCycle::announce_game()
{
    const ServerOptions &o = ctx_.options;
    const QDateTime now = QDateTime::currentDateTime();
    stage_ = Stage::TicketSales;
    phase_ = Phase::None;
    round_ = 0;
    rounds_played_ = 0;
    pending_bets_.clear();
    // The numbers are picked before the record is written, because game_announced stores k1_, k2_
    // and seed_.
    pick_numbers();
    game_id_ = ctx_.records.next_game_id(now.date());
    // The announce time in seconds is the floor that every bet stamp of this game must exceed, as
    // place_bets enforces.
    stamp_floor_ = now.toSecsSinceEpoch();
    // The first game after the start leaves newcomers time to register.
    const int ticket_ms = first_game_announced_ ? o.ticket_ms : o.first_game_ticket_ms();
    first_game_announced_ = true;
    scheduled_start_ = now.addMSecs(ticket_ms);
    started_at_ = QDateTime();
    // Every room is reset, including those that were canceled or over in the previous game.
    for (Room &r : rooms_) {
        r.state = RoomState::TicketSales;
        r.dasher = false;
        r.tickets = 0;
        r.entries.clear();
    }
    // Emptied so that every account may buy one ticket again in the new game.
    ticket_holders_.clear();
    ctx_.records.game_announced(
        {game_id_, now, scheduled_start_, k1_, k2_, seed_, o.start_balance, o.end_balance, o.rounds});
    // Broadcast only after the rooms are set to TicketSales, so the line carries the new states.
    ctx_.hub.broadcast(before_game_line(*this, o));
    Q_EMIT game_announced(game_id_);
    schedule(ticket_ms, &GameCycle::start_game, "start game");
}

void GameCycle::start_game()
{
    stage_ = Stage::Playing;
    started_at_ = QDateTime::currentDateTime();
    ctx_.records.game_started(game_id_, started_at_);
    for (Room &r : rooms_) {
        if (r.state != RoomState::TicketSales)
            continue;
        // For example, with min_players 3, a room holding two entries is refunded and canceled.
        if (int(r.entries.size()) >= ctx_.options.min_players) {
            r.state = RoomState::Running;
            continue;
        }
        // Too few players: the room does not play and every ticket goes back,
        // so its players may still join a room that runs.
        for (const Entry &e : std::as_const(r.entries)) {
            ctx_.bank.refund_ticket(e.ticket_id);
            // Removing the holder lets join accept this player in a room that runs, while round_
            // is still within the late-join limit.
            ticket_holders_.remove(e.account_id);
        }
        r.entries.clear();
        r.tickets = 0;
        r.state = RoomState::Canceled;
    }
    // Sent after every room's fate is decided, so clients see Running or Canceled for each room.
    ctx_.hub.broadcast(start_game_line(*this));
    if (any_room_running())
        open_round();
    else
        finish_game();
}

void GameCycle::open_round()
{
    // The first call makes round_ equal to 1. It is raised before the broadcast and before any bet
    // can name it.
    ++round_;
    phase_ = Phase::BetsOpen;
    for (Room &r : rooms_) {
        for (Entry &e : r.entries) {
            e.bets.clear();
            // A zero stamp lets the first accepted set of this round set bets_stamp.
            e.bets_stamp = 0;
        }
    }
    ctx_.hub.broadcast(WireLine(u"qz_round_start").add(round_));
    schedule(ctx_.options.bet_ms, &GameCycle::close_round, "close round");
}

void GameCycle::close_round()
{
    // Queued bet records are sent before the stop line. Setting BetsClosed afterwards makes any
    // later request for this round count as late.
    flush_bets();
    phase_ = Phase::BetsClosed;
    rounds_played_ = round_;
    // QList::value yields 0 when round_ lies outside the drawn numbers.
    const int number = numbers_.value(round_ - 1);
    {
        // The stop, the winners and their end leave as one array for all.
        SessionHub::Burst burst(ctx_.hub);
        ctx_.hub.broadcast(WireLine(u"qz_round_stop").add(round_).add(number));
        ctx_.hub.broadcast(WireLine(u"qz_before_round_winners").add(round_));
        settle_round(number);
        ctx_.hub.broadcast(WireLine(u"qz_after_round_winners").add(round_));
    }
    // The burst has closed above; this sends its combined data at once.
    ctx_.hub.flush();

    // A room where anyone reached end_balance ends in Dasher Mode at once, even before the last
    // round. This check runs before the last-round check, so a room that reaches it in the final
    // round still ends as Dasher. end_room sets the state to Over, so the loop below skips it.
    for (Room &r : rooms_) {
        if (r.state == RoomState::Running && !r.dashers(ctx_.options.end_balance).isEmpty())
            end_room(r, true);
    }
    if (round_ >= ctx_.options.rounds) {
        for (Room &r : rooms_) {
            if (r.state == RoomState::Running)
                end_room(r, false);
        }
    }
    Q_EMIT round_closed(round_);
    if (any_room_running())
        schedule(ctx_.options.result_ms, &GameCycle::open_round, "open round");
    else
        finish_game();
}

void GameCycle::settle_round(int number)
{
    QList<QStringList> winners;
    for (Room &r : rooms_) {
        if (r.state != RoomState::Running)
            continue;
        for (Entry &e : r.entries) {
            if (e.bets.isEmpty())
                continue;
            // Stakes were already taken from the balance in place_bets, so this is the balance
            // before betting. For example, a balance of 900 after a 100 bet gives 1000; a return
            // of 250 makes it 1150. Because that differs from 1000, the round and the stamp are
            // recorded. A return of exactly 100 restores 1000 and leaves them unchanged.
            const qint64 before = e.balance + bets_total(e.bets);
            const qint64 returned = settle_bets(e.bets, number);
            e.balance += returned;
            if (e.balance != before) {
                e.reached_round = round_;
                e.reached_stamp = e.bets_stamp;
            }
            if (returned > 0)
                winners.append(
                    {e.name, r.info().code.toString(), QString::number(returned), QString::number(e.balance)});
            e.bets.clear();
        }
    }
    ctx_.hub.broadcast_all(record_lines(u"qz_broadcast_round_winners", winners));
}

void GameCycle::end_room(Room &room, bool dasher)
{
    const RoomInfo &info = room.info();
    // Dasher Mode keeps only the first player at end_balance, and Keepers Mode keeps the top three
    // of the ranking. mid also handles rooms with fewer players.
    QList<const Entry *> placed = dasher ? room.dashers(ctx_.options.end_balance) : room.ranking();
    placed = placed.mid(0, dasher ? 1 : 3);
    QList<Placed> places;
    for (const Entry *e : placed)
        places.append({e->account_id, e->lover_id});

    const QList<SoldTicket> tickets = ctx_.records.held_tickets(game_id_, info.code.toString());
    RoomResult result;
    result.game_id = game_id_;
    result.room = info.code.toString();
    result.status = state_code(RoomState::Over);
    result.mode = dasher ? QStringLiteral("1") : QStringLiteral("0");
    result.headline = QStringLiteral("%1 | Round %2 of %3")
                          .arg(dasher ? QStringLiteral("Dasher Mode") : QStringLiteral("Keepers Mode"))
                          .arg(round_)
                          .arg(ctx_.options.rounds);
    result.players = int(room.entries.size());
    result.tickets = room.tickets;
    result.payout = split_room(tickets, places, ctx_.options.split, dasher, info.fun_room);
    for (int i = 0; i < placed.size(); ++i) {
        // A place that split_room gave no prize shows 0.
        const qint64 prize = i < result.payout.prizes.size() ? result.payout.prizes[i].prize : 0;
        result.places.append({placed[i]->name, placed[i]->lover, placed[i]->balance, prize});
    }
    QList<qint64> ids;
    for (const SoldTicket &t : tickets)
        ids.append(t.ticket_id);
    // If settlement fails, the room is still marked Over and its end is still broadcast.
    if (!ctx_.bank.settle_room(result, ids, info.fun_room))
        qCritical("game %s room %s: settlement failed; tickets stay held", qPrintable(game_id_),
                  qPrintable(result.room));
    room.state = RoomState::Over;
    room.dasher = dasher;
    ctx_.hub.broadcast(end_game_line(result, info.fun_room));
}

void GameCycle::cancel_room(Room &room, const QString &reason)
{
    const RoomInfo &info = room.info();
    // Refunds every ticket the records still hold for this room. This includes seats given up
    // during play, which no longer have an entry.
    const QList<SoldTicket> held = ctx_.records.held_tickets(game_id_, info.code.toString());
    for (const SoldTicket &t : held)
        ctx_.bank.refund_ticket(t.ticket_id);
    // The entries are copied and the room is emptied and canceled first, so every exit event is
    // sent while the room already reads as canceled.
    const QList<Entry> seated = room.entries;
    room.entries.clear();
    room.tickets = 0;
    room.state = RoomState::Canceled;
    for (const Entry &e : seated)
        broadcast_exit(room, e);
    RoomResult result;
    result.game_id = game_id_;
    result.room = info.code.toString();
    result.status = state_code(RoomState::Canceled);
    result.mode = QStringLiteral("0");
    result.headline = reason;
    ctx_.bank.record_room(result);
    ctx_.hub.broadcast(end_game_line(result, info.fun_room));
}

void GameCycle::finish_game()
{
    // Bets still queued go out before the pause line.
    flush_bets();
    stage_ = Stage::Pause;
    phase_ = Phase::None;
    const QDateTime now = QDateTime::currentDateTime();
    pause_started_ = now;
    ctx_.hub.broadcast(after_game_line(*this));
    qCInfo(lc_server, "game %s over; since start: %lld bets accepted, bets requests refused: %lld late, %lld for "
                      "other reasons",
           qPrintable(game_id_), bets_accepted_, bets_refused_late_, bets_refused_other_);
    QStringList played;
    // Only the numbers of rounds actually played are stored, for example "7,12,30" after three
    // rounds.
    for (int i = 0; i < rounds_played_ && i < numbers_.size(); ++i)
        played.append(QString::number(numbers_[i]));
    ctx_.records.game_finished(game_id_, now, rounds_played_, played.join(u','));
    for (Room &r : rooms_) {
        if (r.state == RoomState::Canceled) {
            RoomResult result;
            result.game_id = game_id_;
            result.room = r.info().code.toString();
            result.status = state_code(RoomState::Canceled);
            result.mode = QStringLiteral("0");
            ctx_.bank.record_room(result);
        }
        // Every room is emptied, so the players lines and the seat counts are empty during the
        // pause.
        r.entries.clear();
    }
    // A game that never started leaves the previous game's time and length in place.
    if (started_at_.isValid()) {
        last_game_start_ = started_at_;
        last_game_seconds_ = int(started_at_.secsTo(now));
    }
    // The copy keeps the signal's argument on the finished game, even if a connected slot advances
    // the schedule into a new announce.
    const QString finished = game_id_;
    schedule(ctx_.options.pause_ms, &GameCycle::announce_game, "announce game");
    Q_EMIT game_finished(finished);
}

void GameCycle::force_exit()
{
    seats_changed();
    ctx_.hub.broadcast(WireLine(u"qz_force_all_players_exit_game&"));
    // In the pause there is no game to call off; only the exit notice is sent.
    if (stage_ == Stage::Pause)
        return;
    flush_bets();
    for (Room &r : rooms_) {
        if (r.state == RoomState::TicketSales || r.state == RoomState::Running)
            cancel_room(r, QStringLiteral("Canceled by the operator. Every ticket was refunded."));
    }
    // The pending step is dropped so it cannot fire after the rooms are canceled. finish_game then
    // schedules the next announce after the pause.
    timer_.stop();
    pending_ = nullptr;
    finish_game();
}

GameCycle::JoinResult GameCycle::join(const Account &account, RoomId id, qint64 *ticket_id)
{
    seats_changed();
    Room &room = rooms_[std::size_t(id)];
    // Late joining is open while round_ is at most late_join_limit. With a limit of 2, a player
    // may join during rounds 1 and 2, including the closed phase of round 2, but not from round 3
    // on.
    const bool open = room.state == RoomState::TicketSales ||
                      (room.state == RoomState::Running && round_ <= ctx_.options.late_join_limit());
    if (!open || int(room.entries.size()) >= ctx_.options.room_capacity)
        return JoinResult::Refused;
    // One seat per player and game, in any room: a seat given up while the
    // game runs keeps its ticket in the pool, and a second one would be paid
    // for twice.
    if (ticket_holders_.contains(account.id))
        return JoinResult::Refused;
    Entry e;
    e.account_id = account.id;
    e.name = account.name;
    e.avatar_digest = account.avatar_digest;
    e.virtual_player = account.is_virtual;
    if (const auto lover = ctx_.accounts.by_id(account.lover_id)) {
        e.lover_id = lover->id;
        e.lover = lover->name;
        e.lover_digest = lover->avatar_digest;
    }
    if (const auto referrer = ctx_.accounts.by_id(account.referrer_id)) {
        e.referrer_id = referrer->id;
        e.referrer = referrer->name;
    }
    const RoomInfo &info = room.info();
    // The room price is in whole units and the bank takes hundredths, so a price of 5 is charged
    // as 500.
    const Bank::Buy bought = ctx_.bank.buy_ticket(account.id, game_id_, info.code.toString(), qint64(info.price) * 100,
                                                  info.fun_room, e.lover_id, e.referrer_id, &e.ticket_id);
    if (bought == Bank::Buy::NoFunds)
        return JoinResult::NoFunds;
    if (bought != Bank::Buy::Ok)
        return JoinResult::Refused;
    e.balance = ctx_.options.start_balance;
    e.reached_round = round_;
    e.reached_stamp = now_stamp();
    room.entries.append(e);
    ++room.tickets;
    ticket_holders_.insert(account.id);
    // ticket_id is optional; a null pointer skips the write.
    if (ticket_id)
        *ticket_id = e.ticket_id;
    ctx_.hub.broadcast_event(SessionHub::EventLane::Seats, u"qz_broadcast_join_game_events", join_record(e, id));
    return JoinResult::Joined;
}

qint64 GameCycle::seat_owner(qint64 ticket_id) const
{
    for (const Room &r : rooms_) {
        for (const Entry &e : r.entries) {
            if (e.ticket_id == ticket_id)
                return e.account_id;
        }
    }
    // A result of 0 means no seat holds this ticket.
    return 0;
}

bool GameCycle::leave(qint64 ticket_id)
{
    seats_changed();
    for (Room &r : rooms_) {
        Entry *e = r.entry_by_ticket(ticket_id);
        if (!e)
            continue;
        const Entry gone = *e;
        // Only during ticket sales is the ticket refunded and counted off. Once the game runs,
        // room.tickets and ticket_holders_ keep it, so join still refuses a second seat for this
        // account.
        if (r.state == RoomState::TicketSales) {
            // The refunded seat is gone: changing rooms before the start is free.
            ctx_.bank.refund_ticket(ticket_id);
            --r.tickets;
            ticket_holders_.remove(gone.account_id);
        }
        // While the game runs the ticket stays in the pool: the seat is given
        // up, not sold back. After the end it is already settled.
        r.remove_ticket(ticket_id);
        broadcast_exit(r, gone);
        return true;
    }
    // Returns false when no room holds the ticket.
    return false;
}

void GameCycle::leave_all(qint64 account_id)
{
    for (Room &r : rooms_) {
        Entry *e = r.entry_by_account(account_id);
        if (!e)
            continue;
        // Before the start the seat is sold back as by an exit. Once the game
        // runs, a player who could come back and join again must not pay twice:
        // the seat stays to the end, and nobody hears of an exit.
        if (r.state == RoomState::TicketSales)
            leave(e->ticket_id);
        else
            e->dropped = true;
    }
}

void GameCycle::broadcast_exit(const Room &room, const Entry &entry)
{
    ctx_.hub.broadcast_event(SessionHub::EventLane::Seats, u"qz_broadcast_exit_game_events", exit_record(entry, room.id));
}

GameCycle::BetResult GameCycle::place_bets(qint64 account_id, const QString &name, qint64 ticket_id, int round,
                                           qint64 balance_before, const QString &bets_text_in)
{
    Room *room = nullptr;
    Entry *entry = nullptr;
    for (Room &r : rooms_) {
        // If no room holds the ticket, room and entry stay null. check_bets tests entry before it
        // reads room.
        if ((entry = r.entry_by_ticket(ticket_id))) {
            room = &r;
            break;
        }
    }
    QList<PlacedBet> bets;
    const BetResult result = check_bets(room, entry, account_id, name, round, balance_before, bets_text_in, &bets);
    if (result != BetResult::Accepted) {
        // Late: the round named has closed. Anything else is a client's fault.
        const bool late = result == BetResult::WrongRound && round >= 1 &&
                          (round < round_ || (round == round_ && phase_ != Phase::BetsOpen));
        ++(late ? bets_refused_late_ : bets_refused_other_);
        return result;
    }

    // Stamps stay above the game's floor, or clients would drop the record.
    seats_changed();
    // For example, with a floor of 100 the stamp is at least 100.001, even if the clock reads
    // earlier.
    const double stamp = qMax(now_stamp(), double(stamp_floor_) + 0.001);
    // The stake leaves the balance at once; settle_round adds back what the bets return.
    entry->balance -= bets_total(bets);
    add_bets(entry->bets, bets);
    if (entry->bets_stamp == 0)
        entry->bets_stamp = stamp;
    bets_accepted_ += bets.size();
    pending_bets_.append({entry->name, room->info().code.toString(), bets_text(bets), QString::number(stamp, 'f', 3)});
    // A running flush timer is left alone, so the first record of a batch fixes when the batch
    // goes out.
    if (!bets_flush_timer_.isActive())
        bets_flush_timer_.start(ctx_.options.bets_flush_ms);
    return BetResult::Accepted;
}

GameCycle::BetResult GameCycle::check_bets(const Room *room, const Entry *entry, qint64 account_id,
                                           const QString &name, int round, qint64 balance_before,
                                           const QString &bets_text, QList<PlacedBet> *bets) const
{
    // The checks run in this order: session, round, balance, parse, limits, total. The first
    // failure decides the result.
    if (!entry || entry->account_id != account_id || entry->name != name || entry->dropped)
        return BetResult::WrongSession;
    if (room->state != RoomState::Running || phase_ != Phase::BetsOpen || round != round_)
        return BetResult::WrongRound;
    // The client must state the server's current balance exactly, so a request built on a stale
    // balance is refused.
    if (balance_before != entry->balance)
        return BetResult::WrongBalance;
    const auto parsed = parse_bets(bets_text);
    if (!parsed)
        return BetResult::WrongBalance;
    const BetCatalogue &catalogue = BetCatalogue::instance();
    for (const PlacedBet &b : *parsed) {
        // A spot holds one bet per round: chips added by a later set join the
        // earlier stake, and the kind's limits hold for the whole of it.
        const qint64 stake = stake_on(entry->bets, b.code) + b.amount;
        if (!ctx_.options.limits.allows(catalogue.bet(b.code).kind, stake))
            return BetResult::WrongBalance;
    }
    // entry->balance already excludes the earlier sets of this round, so only the new total must
    // fit.
    if (bets_total(*parsed) > entry->balance)
        return BetResult::WrongBalance;
    *bets = *parsed;
    return BetResult::Accepted;
}

const QByteArray &GameCycle::game_players_bytes() const
{
    // The cache is rebuilt on the first request after seats_changed. The members are mutable, so
    // this const accessor can refill them.
    if (players_stale_) {
        players_bytes_.clear();
        for (const WireLine &line : game_players_lines(*this))
            players_bytes_ += line.bytes();
        players_stale_ = false;
    }
    return players_bytes_;
}

void GameCycle::flush_bets()
{
    // Stopping the timer keeps an early flush, such as one from close_round, from being followed
    // by an empty one.
    bets_flush_timer_.stop();
    if (pending_bets_.isEmpty())
        return;
    // The queue is emptied before the broadcast, so records added during it start a new batch.
    const QList<QStringList> records = std::exchange(pending_bets_, {});
    SessionHub::Burst burst(ctx_.hub);
    ctx_.hub.broadcast_all(record_lines(u"qz_broadcast_players_bets", records));
}

} // namespace dk::srv
