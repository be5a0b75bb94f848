/*
 * Plays one simulated client over a BotLink. On connect it looks itself up by its bios and disk
 * serials, registers if it is unknown, waits for the login status and logs in. Game lines then
 * lead it to join a random open room it can pay for, place random bets within the limits and a
 * tenth of its balance after a random delay, check each win against the return it worked out at
 * the round's stop, and leave when the game ends. Outcomes are kept in public counters and
 * reported through BotEvents. Watchers never join a room, and only the observer reads bets
 * broadcasts.
 */
#include "bot.h"

#include "bot_link.h"

#include "core/net/code_page.h"
#include "core/net/raw_fields.h"
#include "core/net/wire_text.h"
#include "core/net/server_numbers.h"
#include "core/table/bet_catalogue.h"

#include <QCryptographicHash>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace dk::bots {
namespace {

// The rooms in the order game messages list them.
const QStringList kWireRooms = {QStringLiteral("r0"), QStringLiteral("r100"), QStringLiteral("r5"),
                                QStringLiteral("r10"), QStringLiteral("r25")};

// "r25" gives 25 and "r0" gives 0; a suffix that does not parse also gives 0.
int room_price(const QString &room)
{
    return room == u"r0" ? 0 : room.mid(1).toInt();
}

QString md5(const QString &text)
{
    // The hash is taken over the Latin-1 bytes and given as uppercase hex.
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

int int_at(const RawFields &f, qsizetype i)
{
    // A field that number() gives no value for reads as 0.
    return int(f.number(i).value_or(0));
}

double decimal_at(const RawFields &f, qsizetype i)
{
    return f.raw(i).toDouble();
}

// The bytes of this bot's own record in a winners line ("{k}name~room~won~
// balance{/k}": from after the "}" of the mark to the next "{/"), or an empty
// view. A line holds thousands of records and every bot reads every line:
// the C library's memmem finds the mark far faster than a first-byte scan
// over so many braces, and only the bot's own record is split.
QByteArrayView own_record(QByteArrayView line, QByteArrayView mark)
{
    // The mark is "}name~", so a name matches only as a whole field. For the bot "b1", the mark
    // "}b1~" does not occur inside "}b12~...".
    const void *found = ::memmem(line.data(), std::size_t(line.size()), mark.data(), std::size_t(mark.size()));
    if (!found)
        return {};
    // The + 1 steps past the "}", so the view starts at the name.
    const QByteArrayView rest = line.sliced(static_cast<const char *>(found) - line.data() + 1);
    const void *end = ::memmem(rest.data(), std::size_t(rest.size()), "{/", 2);
    // A record with no closing "{/" yields an empty view, which on_own_win treats as no record at
    // all.
    return end ? rest.first(static_cast<const char *>(end) - rest.data()) : QByteArrayView();
}

// Broadcasts a bot has no use for: dropped on their name alone.
bool ignored(QByteArrayView command, bool observer)
{
    static const QByteArrayView names[] = {"qz_broadcast_join_game_events", "qz_broadcast_exit_game_events",
                                           "qz_broadcast_game_players",     "qz_broadcast_login_events",
                                           "qz_broadcast_logout_events",    "qz_broadcast_new_player_event",
                                           "qz_broadcast_change_lover_events"};
    // The bets broadcast is kept only for the observer and dropped for every other bot.
    if (command == "qz_broadcast_players_bets")
        return !observer;
    return std::find(std::begin(names), std::end(names), command) != std::end(names);
}

} // namespace

qint64 monotonic_ns()
{
    // Timestamps come from the steady clock, so the events are comparable even if the wall clock
    // changes.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Bot::Bot(int index, const BotOptions &options, BotEvents &events, dk::srv::Readiness &readiness,
         QObject *parent)
    : QObject(parent)
    , index_(index)
    , options_(options)
    , events_(events)
    , link_(new BotLink(readiness, this))
    , random_(quint32(index * 7919 + 17))
    , name_(options.prefix + QString::number(index))
    , winner_mark_('}' + to_wire(name_) + '~')
    , bios_(QStringLiteral("DKBOT%1%2").arg(options.prefix.toUpper()).arg(index))
    , disk_(QStringLiteral("DKDISK%1%2").arg(options.prefix.toUpper()).arg(index))
{
    const BetLimits defaults = BetLimits::defaults();
    // The defaults hold until a load or before-game line brings the server's limits.
    std::copy(defaults.values.begin(), defaults.values.end(), limits_.begin());
    link_->set_line_handler([this](QByteArrayView line) { on_line(line); });
    connect(link_, &BotLink::connected, this, [this] { send(u"qz_search_sn&", {bios_, disk_}); });
    connect(link_, &BotLink::disconnected, this, [this] {
        // With games at 0 there is no target, so every disconnect is reported as a failure;
        // otherwise only a bot that has not yet played its games reports one.
        if (options_.games == 0 || games_played < options_.games)
            events_.bot_failed(key(), QStringLiteral("connection lost (%1)").arg(link_->error_text()));
    });
}

Bot::~Bot() = default;

void Bot::start()
{
    QHostAddress source;
    const QHostAddress server(options_.host);
    // Spreading source addresses applies only when the server is an IPv4 loopback address.
    if (options_.spread_addresses && server.protocol() == QAbstractSocket::IPv4Protocol && server.isLoopback()) {
        // Bots in 127.1.x.y, watchers in 127.2.x.y: room for 65,535 of each.
        const quint32 base = options_.watcher ? 0x7F020000u : 0x7F010000u;
        // The index wraps at 0xFFFF. For example, a bot with index 70000 gets 4465 = 0x1171, which
        // is 127.1.17.113.
        source = QHostAddress(base + quint32(index_ % 0xFFFF));
    }
    link_->connect_to(options_.host, options_.port, source);
}

void Bot::stop()
{
    if (logged_in_)
        send(u"qz_user_logout&", {id_});
    logged_in_ = false;
    // The abort is delayed by 200 ms, so that the logout line can go out first.
    QTimer::singleShot(200, link_, &BotLink::abort);
}

void Bot::send(QStringView command, const QStringList &values)
{
    link_->send(command, values);
}

bool Bot::retry_when_busy(const QString &code)
{
    // Only code "4" is retried, once a second, up to 60 times; the 61st busy answer returns false,
    // and the caller then reports a failure.
    if (code != u"4" || ++busy_retries_ > 60)
        return false;
    QTimer::singleShot(1000, this, [this] { send(u"qz_search_sn&", {bios_, disk_}); });
    return true;
}

void Bot::log(const QString &text) const
{
    if (options_.verbose)
        std::fprintf(stderr, "%s: %s\n", qPrintable(name_), qPrintable(text));
}

void Bot::on_line(QByteArrayView line)
{
    // Bytes are counted only between a game's start and its end, with the two line-end bytes added
    // to each line.
    if (in_game_)
        bytes_in_game += line.size() + 2; // and its CR LF
    const QByteArrayView name = command_of(line);
    // Thousands of bots share a core: a broadcast is dropped on its name, and
    // a winners list is read only when this bot's name is in its bytes.
    if (ignored(name, observer))
        return;
    if (name == "qz_broadcast_round_winners") {
        on_own_win(own_record(line, winner_mark_));
        return;
    }
    const RawFields f(line);
    if (name == "qz_search_sn_responce") {
        // A serial that is present and is not "`" means the account exists; otherwise the bot
        // registers under its own name with the hashed password.
        if (f.has(1) && !f.is(1, "`")) {
            serial_ = f.text(1);
            send(u"qz_get_user_login_status&");
        } else {
            send(u"qz_update_register_my_account&",
                 {QStringLiteral("register"), QStringLiteral("`"), name_, QStringLiteral("0"), QStringLiteral("`"),
                  QStringLiteral("0"), md5(options_.password), QStringLiteral("`"), options_.referral, bios_, disk_});
        }
    } else if (name == "qz_update_register_my_account_responce") {
        if (f.is(1, "0")) {
            serial_ = f.text(2);
            registered_now_ = true;
            send(u"qz_get_user_login_status&");
        } else if (!retry_when_busy(f.text(1))) {
            events_.bot_failed(key(), QStringLiteral("registration refused with code %1").arg(f.text(1)));
        }
    } else if (name == "qz_get_user_login_status_responce") {
        // Status 1 allows a login. Any other answer polls again after the wait the server gives in
        // field 2, and never sooner than one second.
        if (f.is(1, "1"))
            send(u"qz_user_login&", {serial_, md5(options_.password), bios_, disk_, QStringLiteral("1")});
        else
            QTimer::singleShot(std::max(1000, timer_ms(int_at(f, 2))), this,
                               [this] { send(u"qz_get_user_login_status&"); });
    } else if (name == "qz_user_login_responce") {
        if (!f.is(1, "0")) {
            if (!retry_when_busy(f.text(1)))
                events_.bot_failed(key(), QStringLiteral("login refused with code %1").arg(f.text(1)));
            return;
        }
        logged_in_ = true;
        id_ = f.text(2);
        // Field 8 holds the fun-room credits and field 9 the deposits.
        fun_credit_ = int_at(f, 8);
        deposits_ = decimal_at(f, 9);
    } else if (name == "qz_load_game_responce") {
        on_load(f);
    } else if (name == "qz_before_game") {
        game_id_ = f.text(6);
        // The before-game line carries the starting balance, the 28 limits in fields 17 to 44, the
        // stamp floor in field 45 and the room states from field 1.
        start_balance_ = int_at(f, 9);
        for (int i = 0; i < 28; ++i)
            limits_[std::size_t(i)] = int_at(f, 17 + i);
        stamp_floor_ = decimal_at(f, 45);
        stopped_round_ = 0;
        // Refusals last only one game, so a room that was full can be tried again in the next
        // game.
        refused_rooms_.clear();
        room_.clear();
        entry_.clear();
        on_states(f, 1);
    } else if (name == "qz_start_game") {
        // watched_game_ lets a watcher count this game once, when the game ends.
        events_.game_edge_seen(true, monotonic_ns());
        in_game_ = true;
        watched_game_ = true;
        on_states(f, 1);
    } else if (name == "qz_join_game_responce") {
        joining_ = false;
        if (f.is(1, "0")) {
            entry_ = f.text(2);
            deposits_ = decimal_at(f, 3);
            // The balance starts from the game's start balance, and a join of r0 uses up one fun
            // credit.
            balance_ = start_balance_;
            if (room_ == u"r0")
                --fun_credit_;
            log(QStringLiteral("joined %1").arg(room_));
        } else {
            // A full room: another one may still have a seat.
            refused_rooms_.append(std::exchange(room_, QString()));
            try_join();
        }
    } else if (name == "qz_exit_game_responce") {
        if (f.is(1, "0")) {
            room_.clear();
            entry_.clear();
            deposits_ = decimal_at(f, 2);
        }
    } else if (name == "qz_round_start") {
        round_ = int_at(f, 1);
        bets_open_ = true;
        // Bets are scheduled only when the bot is seated and its room's state is "1".
        if (!entry_.isEmpty() && room_state_.value(room_) == u"1") {
            const int round = round_;
            // qMax keeps the bound at 1 or more, so a maximum delay of 0 still gives a valid bound
            // and a delay of 0.
            const int delay = int(random_.bounded(qMax(1, options_.max_bet_delay_ms)));
            // The round is captured here, so a timer that fires after a later round start does
            // nothing.
            QTimer::singleShot(delay, this, [this, round] { place_bets(round); });
        }
    } else if (name == "qz_process_player_bets_responce") {
        on_bets_answer(f);
    } else if (name == "qz_broadcast_players_bets") {
        // Only the observer gets here: it counts every bet record broadcast.
        int below = 0, bets = 0;
        RawFields r;
        // Each "</" in a record's bet text closes one bet. A record whose stamp is at or below the
        // floor counts as "below".
        for (QByteArrayView record : read_raw_records(int_at(f, 1), f.raw(2))) {
            r.split(record, kRecordStops);
            bets += int(r.raw(2).count("</"));
            below += decimal_at(r, 3) > stamp_floor_ ? 0 : 1;
        }
        events_.bets_broadcast_seen(bets, below);
    } else if (name == "qz_round_stop") {
        bets_open_ = false;
        stopped_round_ = int_at(f, 1);
        events_.round_stop_seen(key(), game_id_ + u'/' + QString::number(stopped_round_), monotonic_ns());
        const int number = int_at(f, 2);
        // -1 means the bot has no bets in this round.
        expected_return_ = -1;
        win_seen_ = false;
        if (!round_bets_.isEmpty()) {
            const BetCatalogue &cat = BetCatalogue::instance();
            expected_return_ = 0;
            for (const auto &b : std::as_const(round_bets_)) {
                const Bet &bet = cat.bet(b.first);
                if (bet.covers(number))
                    expected_return_ += b.second * (BetCatalogue::kind_info(bet.kind).payout + 1);
            }
        }
    } else if (name == "qz_after_round_winners") {
        events_.winners_held(key(), game_id_ + u'/' + QString::number(int_at(f, 1)), monotonic_ns());
        if (!round_bets_.isEmpty()) {
            // Scoring for a round with bets: a return was due but no win arrived → mismatched. A
            // return of 0 with a win seen → not counted here, because on_own_win already counted
            // that case as a mismatch. Every other case → settled.
            if (expected_return_ > 0 && !win_seen_)
                ++rounds_mismatched;
            else if (!(expected_return_ == 0 && win_seen_))
                ++rounds_settled;
        }
        round_bets_.clear();
        expected_return_ = -1;
    } else if (name == "qz_end_game") {
        const QString room = f.text(1);
        room_state_.insert(room, f.text(3));
        // The end of this bot's own game counts as one game played and sends the exit at once.
        if (room == room_ && !entry_.isEmpty()) {
            ++games_played;
            leave_table(); // as the client does when its table closes
            entry_.clear();
        }
    } else if (name == "qz_after_game") {
        events_.game_edge_seen(false, monotonic_ns());
        in_game_ = false;
        // Still seated at this point means no end-game line for the room arrived, so the game is
        // counted here.
        if (!entry_.isEmpty())
            ++games_played; // a room canceled at the start ends here
        // exchange clears the flag, so each watched game is counted only once.
        if (options_.watcher && std::exchange(watched_game_, false))
            ++games_played;
        room_.clear();
        entry_.clear();
        // A target of 0 means the bot never stops on its own.
        if (options_.games > 0 && games_played >= options_.games) {
            stop();
            events_.bot_finished(key());
        }
    } else if (name == "qz_force_all_players_exit_game") {
        leave_table();
    } else if (name == "qz_force_all_players_logout") {
        stop();
        events_.bot_finished(key());
    }
}

void Bot::on_bets_answer(const RawFields &f)
{
    if (f.is(1, "0")) {
        // On acceptance the pending bets move into the round's bets and their total leaves the
        // balance.
        balance_ -= pending_total_;
        bets_accepted += pending_bets_.size();
        round_bets_ += pending_bets_;
    } else if (f.is(1, "2") && pending_round_ <= stopped_round_) {
        // The server had closed the round before the bets arrived: its stop
        // reached this bot ahead of the answer.
        bets_refused_late += pending_bets_.size();
        log(QStringLiteral("bets of round %1 arrived after it closed").arg(pending_round_));
    } else {
        bets_refused += pending_bets_.size();
        log(QStringLiteral("bets refused with code %1").arg(f.text(1)));
    }
    pending_bets_.clear();
    pending_total_ = 0;
}

void Bot::on_own_win(QByteArrayView record)
{
    if (record.isEmpty())
        return;
    const RawFields r(record, kRecordStops);
    win_seen_ = true;
    const qint64 amount = r.number(2).value_or(-1);
    const qint64 balance = r.number(3).value_or(-1);
    // The server's figures must match the bot's own: with a balance of 100 and 10 accepted,
    // balance_ is 90, so a win of 20 must report a balance of 110.
    if (amount != expected_return_ || balance != balance_ + amount) {
        ++rounds_mismatched;
        log(QStringLiteral("win of %1 (balance %2), expected %3").arg(amount).arg(balance).arg(expected_return_));
    }
    // The server's balance is taken even after a mismatch, so one error does not spread to the
    // rounds after it.
    balance_ = balance;
}

void Bot::on_load(const RawFields &f)
{
    // In the load line, limits sit in fields 31 to 58, the balance in 59, the room states from 84,
    // the stamp floor in 105, the game id in 106 and the round in 107.
    for (int i = 0; i < 28; ++i)
        limits_[std::size_t(i)] = int_at(f, 31 + i);
    start_balance_ = int_at(f, 59);
    stamp_floor_ = decimal_at(f, 105);
    game_id_ = f.text(106);
    round_ = int_at(f, 107);
    on_states(f, 84);
}

void Bot::on_states(const RawFields &f, int first)
{
    // Reading stops at the first missing field, so a short line updates only the rooms it lists.
    for (int i = 0; i < kWireRooms.size() && f.has(first + i); ++i)
        room_state_.insert(kWireRooms[i], f.text(first + i));
    try_join();
}

void Bot::try_join()
{
    // No join while logged out, while waiting for an answer, while already seated or while acting
    // as a watcher.
    if (!logged_in_ || joining_ || !room_.isEmpty() || options_.watcher)
        return;
    QStringList choices;
    for (const QString &room : std::as_const(options_.rooms)) {
        if (room_state_.value(room) != u"0" || refused_rooms_.contains(room))
            continue;
        const int price = room_price(room);
        // r0 needs one fun credit; a priced room needs deposits of at least its price.
        if ((price == 0 && fun_credit_ >= 1) || (price > 0 && deposits_ >= price))
            choices.append(room);
    }
    if (choices.isEmpty())
        return;
    room_ = choices[int(random_.bounded(int(choices.size())))];
    joining_ = true;
    send(u"qz_join_game&", {room_, id_, QStringLiteral("1")});
}

void Bot::place_bets(int round)
{
    // The round must be the one scheduled and still open, the bot seated in a room whose state is
    // "1", and its balance above zero.
    if (!bets_open_ || round != round_ || entry_.isEmpty() || room_state_.value(room_) != u"1" || balance_ <= 0)
        return;
    const BetCatalogue &cat = BetCatalogue::instance();
    // A tenth of the balance at most, so that a bot stays in the game a while.
    qint64 budget = qMax<qint64>(balance_ / 10, 1);
    QString text;
    pending_bets_.clear();
    pending_total_ = 0;
    // Up to three tries are made; a repeated code or a bet the budget cannot reach is skipped, so
    // fewer bets may be sent.
    const int wanted = 1 + int(random_.bounded(3));
    for (int i = 0; i < wanted; ++i) {
        const int code = int(random_.bounded(kBetCount));
        bool repeated = false;
        for (const auto &b : std::as_const(pending_bets_))
            repeated = repeated || b.first == code;
        const int kind = int(cat.bet(code).kind);
        // The limits hold a minimum and maximum pair for each kind, at 2·kind and 2·kind + 1.
        const qint64 lo = limits_[std::size_t(2 * kind)];
        const qint64 hi = qMin<qint64>(limits_[std::size_t(2 * kind + 1)], budget);
        if (repeated || hi < lo)
            continue;
        // The amount is uniform over [lo, hi]; with lo 1 and hi 9 it is 1 to 9, and the remaining
        // budget shrinks by it.
        const qint64 amount = lo + qint64(random_.bounded(quint32(hi - lo + 1)));
        budget -= amount;
        pending_total_ += amount;
        pending_bets_.append({code, amount});
        // Each bet is written as "<code>amount</code>", for example "<17>5</17>".
        text += QStringLiteral("<%1>%2</%1>").arg(code).arg(amount);
    }
    if (pending_bets_.isEmpty())
        return;
    bets_sent += pending_bets_.size();
    pending_round_ = round;
    // The balance sent is the one before these bets; it drops only when the server accepts them.
    send(u"qz_process_player_bets&",
         {name_, entry_, QString::number(round), QString::number(balance_), text, QStringLiteral("1")});
}

void Bot::leave_table()
{
    // Not seated means there is nothing to leave, so no request goes out.
    if (entry_.isEmpty())
        return;
    send(u"qz_exit_game&", {entry_});
}

} // namespace dk::bots
