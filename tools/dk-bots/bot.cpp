#include "bot.h"

#include "core/net/wire_text.h"
#include "core/net/server_numbers.h"
#include "core/table/bet_catalogue.h"
#include "server/client/wire_client.h"

#include <QCryptographicHash>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace dk::bots {
namespace {

// The rooms in the order game messages list them.
const QStringList kWireRooms = {QStringLiteral("r0"), QStringLiteral("r100"), QStringLiteral("r5"),
                                QStringLiteral("r10"), QStringLiteral("r25")};

int room_price(const QString &room)
{
    return room == u"r0" ? 0 : room.mid(1).toInt();
}

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

Bot::Bot(int index, const BotOptions &options, BotEvents &events, const QElapsedTimer &clock, QObject *parent)
    : QObject(parent)
    , index_(index)
    , options_(options)
    , events_(events)
    , clock_(clock)
    , wire_(new dk::srv::WireClient(this))
    , random_(quint32(index * 7919 + 17))
    , name_(options.prefix + QString::number(index))
    , bios_(QStringLiteral("DKBOT%1%2").arg(options.prefix.toUpper()).arg(index))
    , disk_(QStringLiteral("DKDISK%1%2").arg(options.prefix.toUpper()).arg(index))
{
    const BetLimits defaults = BetLimits::defaults();
    std::copy(defaults.values.begin(), defaults.values.end(), limits_.begin());
    wire_->set_keep_lines(false);
    connect(wire_, &dk::srv::WireClient::line_received, this, &Bot::on_line);
    connect(wire_, &dk::srv::WireClient::connected, this, [this] { send(u"qz_search_sn&", {bios_, disk_}); });
    connect(wire_, &dk::srv::WireClient::disconnected, this, [this] {
        if (options_.games == 0 || games_played < options_.games)
            events_.bot_failed(index_, QStringLiteral("connection lost"));
    });
}

Bot::~Bot() = default;

void Bot::start()
{
    wire_->connect_to(options_.host, options_.port);
}

void Bot::stop()
{
    if (logged_in_)
        send(u"qz_user_logout&", {id_});
    logged_in_ = false;
    QTimer::singleShot(200, wire_, &dk::srv::WireClient::abort);
}

void Bot::send(QStringView command, const QStringList &values)
{
    wire_->send(command, values);
}

bool Bot::retry_when_busy(const QString &code)
{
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

void Bot::on_line(const QString &line)
{
    const QString name = dk::srv::WireClient::command_of(line);
    // Five hundred bots share one thread: the long broadcasts are only read
    // where they concern this bot.
    if (name == u"qz_broadcast_round_winners") {
        events_.round_winners_seen(index_, game_id_ + u'/' + QString::number(round_), clock_.nsecsElapsed());
        if (!line.contains(u'}' + name_ + u'~'))
            return;
    } else if ((name == u"qz_broadcast_players_bets" && !observer) || name == u"qz_broadcast_join_game_events" ||
               name == u"qz_broadcast_exit_game_events" || name == u"qz_broadcast_game_players" ||
               name == u"qz_broadcast_login_events" || name == u"qz_broadcast_logout_events") {
        return;
    }
    const QStringList f = split_fields(line, kLineSeparators);
    if (name == u"qz_search_sn_responce") {
        if (!is_empty_marker(f.value(1))) {
            serial_ = f.value(1);
            send(u"qz_get_user_login_status&");
        } else {
            send(u"qz_update_register_my_account&",
                 {QStringLiteral("register"), QStringLiteral("`"), name_, QStringLiteral("0"), QStringLiteral("`"),
                  QStringLiteral("0"), md5(options_.password), QStringLiteral("`"), options_.referral, bios_, disk_});
        }
    } else if (name == u"qz_update_register_my_account_responce") {
        if (f.value(1) == u"0") {
            serial_ = f.value(2);
            registered_now_ = true;
            send(u"qz_get_user_login_status&");
        } else if (!retry_when_busy(f.value(1))) {
            events_.bot_failed(index_, QStringLiteral("registration refused with code %1").arg(f.value(1)));
        }
    } else if (name == u"qz_get_user_login_status_responce") {
        if (f.value(1) == u"1")
            send(u"qz_user_login&", {serial_, md5(options_.password), bios_, disk_, QStringLiteral("1")});
        else
            QTimer::singleShot(std::max(1000, timer_ms(f.value(2).toInt())), this,
                               [this] { send(u"qz_get_user_login_status&"); });
    } else if (name == u"qz_user_login_responce") {
        if (f.value(1) != u"0") {
            if (!retry_when_busy(f.value(1)))
                events_.bot_failed(index_, QStringLiteral("login refused with code %1").arg(f.value(1)));
            return;
        }
        logged_in_ = true;
        id_ = f.value(2);
        fun_credit_ = f.value(8).toInt();
        deposits_ = f.value(9).toDouble();
    } else if (name == u"qz_load_game_responce") {
        on_load(f);
    } else if (name == u"qz_before_game") {
        game_id_ = f.value(6);
        start_balance_ = f.value(9).toInt();
        for (int i = 0; i < 28; ++i)
            limits_[std::size_t(i)] = f.value(17 + i).toInt();
        stamp_floor_ = f.value(45).toDouble();
        room_.clear();
        entry_.clear();
        on_states(f.mid(1, 5));
    } else if (name == u"qz_start_game") {
        events_.game_edge_seen(true, clock_.nsecsElapsed());
        on_states(f.mid(1, 5));
    } else if (name == u"qz_join_game_responce") {
        joining_ = false;
        if (f.value(1) == u"0") {
            entry_ = f.value(2);
            deposits_ = f.value(3).toDouble();
            balance_ = start_balance_;
            if (room_ == u"r0")
                --fun_credit_;
            log(QStringLiteral("joined %1").arg(room_));
        } else {
            room_.clear();
        }
    } else if (name == u"qz_exit_game_responce") {
        if (f.value(1) == u"0") {
            room_.clear();
            entry_.clear();
            deposits_ = f.value(2).toDouble();
        }
    } else if (name == u"qz_round_start") {
        round_ = f.value(1).toInt();
        bets_open_ = true;
        if (!entry_.isEmpty() && room_state_.value(room_) == u"1") {
            const int round = round_;
            const int delay = int(random_.bounded(qMax(1, options_.max_bet_delay_ms)));
            QTimer::singleShot(delay, this, [this, round] { place_bets(round); });
        }
    } else if (name == u"qz_process_player_bets_responce") {
        if (f.value(1) == u"0") {
            balance_ -= pending_total_;
            bets_accepted += pending_bets_.size();
            round_bets_ += pending_bets_;
        } else {
            bets_refused += pending_bets_.size();
            log(QStringLiteral("bets refused with code %1").arg(f.value(1)));
        }
        pending_bets_.clear();
        pending_total_ = 0;
    } else if (name == u"qz_broadcast_players_bets") {
        if (observer) {
            int below = 0, bets = 0;
            for (const QStringList &r : dk::srv::WireClient::records(f, 1)) {
                bets += int(r.value(2).count(QStringLiteral("</")));
                below += r.value(3).toDouble() > stamp_floor_ ? 0 : 1;
            }
            events_.bets_broadcast_seen(bets, below);
        }
    } else if (name == u"qz_round_stop") {
        bets_open_ = false;
        events_.round_stop_seen(index_, game_id_ + u'/' + f.value(1), clock_.nsecsElapsed());
        const int number = f.value(2).toInt();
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
    } else if (name == u"qz_broadcast_round_winners") {
        for (const QStringList &r : dk::srv::WireClient::records(f, 1)) {
            if (r.value(0) != name_)
                continue;
            win_seen_ = true;
            const qint64 amount = r.value(2).toLongLong();
            const qint64 balance = r.value(3).toLongLong();
            if (amount == expected_return_ && balance == balance_ + amount) {
                balance_ = balance;
            } else {
                ++rounds_mismatched;
                balance_ = balance;
                log(QStringLiteral("win of %1 (balance %2), expected %3")
                        .arg(amount)
                        .arg(balance)
                        .arg(expected_return_));
            }
        }
    } else if (name == u"qz_after_round_winners") {
        if (!round_bets_.isEmpty()) {
            if (expected_return_ > 0 && !win_seen_)
                ++rounds_mismatched;
            else if (!(expected_return_ == 0 && win_seen_))
                ++rounds_settled;
        }
        round_bets_.clear();
        expected_return_ = -1;
    } else if (name == u"qz_end_game") {
        room_state_.insert(f.value(1), f.value(3));
        if (f.value(1) == room_ && !entry_.isEmpty()) {
            ++games_played;
            leave_table(); // as the client does when its table closes
            entry_.clear();
        }
    } else if (name == u"qz_after_game") {
        events_.game_edge_seen(false, clock_.nsecsElapsed());
        if (!entry_.isEmpty())
            ++games_played; // a room canceled at the start ends here
        room_.clear();
        entry_.clear();
        if (options_.games > 0 && games_played >= options_.games) {
            stop();
            events_.bot_finished(index_);
        }
    } else if (name == u"qz_force_all_players_exit_game") {
        leave_table();
    } else if (name == u"qz_force_all_players_logout") {
        stop();
        events_.bot_finished(index_);
    }
}

void Bot::on_load(const QStringList &f)
{
    for (int i = 0; i < 28; ++i)
        limits_[std::size_t(i)] = f.value(31 + i).toInt();
    start_balance_ = f.value(59).toInt();
    stamp_floor_ = f.value(105).toDouble();
    game_id_ = f.value(106);
    round_ = f.value(107).toInt();
    on_states(f.mid(84, 5));
}

void Bot::on_states(const QStringList &states)
{
    for (int i = 0; i < kWireRooms.size() && i < states.size(); ++i)
        room_state_.insert(kWireRooms[i], states[i]);
    try_join();
}

void Bot::try_join()
{
    if (!logged_in_ || joining_ || !room_.isEmpty())
        return;
    QStringList choices;
    for (const QString &room : std::as_const(options_.rooms)) {
        if (room_state_.value(room) != u"0")
            continue;
        const int price = room_price(room);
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
    if (!bets_open_ || round != round_ || entry_.isEmpty() || room_state_.value(room_) != u"1" || balance_ <= 0)
        return;
    const BetCatalogue &cat = BetCatalogue::instance();
    // A tenth of the balance at most, so that a bot stays in the game a while.
    qint64 budget = qMax<qint64>(balance_ / 10, 1);
    QString text;
    pending_bets_.clear();
    pending_total_ = 0;
    const int wanted = 1 + int(random_.bounded(3));
    for (int i = 0; i < wanted; ++i) {
        const int code = int(random_.bounded(kBetCount));
        bool repeated = false;
        for (const auto &b : std::as_const(pending_bets_))
            repeated = repeated || b.first == code;
        const int kind = int(cat.bet(code).kind);
        const qint64 lo = limits_[std::size_t(2 * kind)];
        const qint64 hi = qMin<qint64>(limits_[std::size_t(2 * kind + 1)], budget);
        if (repeated || hi < lo)
            continue;
        const qint64 amount = lo + qint64(random_.bounded(quint32(hi - lo + 1)));
        budget -= amount;
        pending_total_ += amount;
        pending_bets_.append({code, amount});
        text += QStringLiteral("<%1>%2</%1>").arg(code).arg(amount);
    }
    if (pending_bets_.isEmpty())
        return;
    bets_sent += pending_bets_.size();
    send(u"qz_process_player_bets&",
         {name_, entry_, QString::number(round), QString::number(balance_), text, QStringLiteral("1")});
}

void Bot::leave_table()
{
    if (entry_.isEmpty())
        return;
    send(u"qz_exit_game&", {entry_});
}

} // namespace dk::bots
