/*
 * Combines, carries and reports what swarms of bots measured. to_json and from_json turn a Tally
 * into JSON and back; main prints this form when run with --tally. merge folds one tally into
 * another: counters add up, while round and game times keep the earliest start and the latest end.
 * A merged tally therefore measures from the first bot anywhere to the last. report turns a Tally
 * and the optional server samples into text, and uses percentile for the latency spreads.
 */
#include "tally.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace dk::bots {

void Tally::merge(const Tally &o)
{
    bots += o.bots;
    watchers += o.watchers;
    finished += o.finished;
    failed += o.failed;
    // Failures from other tallies are added only until the list holds ten, the same cap Swarm
    // keeps.
    for (const QString &f : o.failures) {
        if (failures.size() < 10)
            failures.append(f);
    }
    bets_sent += o.bets_sent;
    bets_accepted += o.bets_accepted;
    bets_refused_late += o.bets_refused_late;
    bets_refused_other += o.bets_refused_other;
    bets_broadcast += o.bets_broadcast;
    bets_below_floor += o.bets_below_floor;
    rounds_settled += o.rounds_settled;
    rounds_mismatched += o.rounds_mismatched;
    for (auto it = o.rounds.cbegin(); it != o.rounds.cend(); ++it) {
        Round &r = rounds[it.key()];
        // A round that o never heard stop (first_stop -1) leaves this one as it is. Otherwise the
        // earlier stop wins, since latencies are measured from the first bot that heard it.
        if (it->first_stop >= 0 && (r.first_stop < 0 || it->first_stop < r.first_stop))
            r.first_stop = it->first_stop;
        // Held times are appended, not matched by bot. A round's list grows by one for every bot,
        // in every process, that held its winners.
        r.held += it->held;
    }
    if (o.game_start_ns >= 0 && (game_start_ns < 0 || o.game_start_ns < game_start_ns))
        game_start_ns = o.game_start_ns;
    // qMax also keeps an unset -1 from replacing a real end time.
    game_end_ns = qMax(game_end_ns, o.game_end_ns);
    bytes_in_game += o.bytes_in_game;
}

QJsonObject Tally::to_json() const
{
    QJsonObject rounds_json;
    for (auto it = rounds.cbegin(); it != rounds.cend(); ++it) {
        QJsonArray held_json;
        for (qint64 t : it->held)
            held_json.append(double(t)); // exact: below 2^53 ns, 104 days of uptime
        // Round keys become JSON object keys, and first_stop stays -1 when no bot heard the stop.
        rounds_json.insert(it.key(), QJsonObject{{"first_stop", double(it->first_stop)}, {"held", held_json}});
    }
    return QJsonObject{
        {"bots", bots},
        {"watchers", watchers},
        {"finished", finished},
        {"failed", failed},
        {"failures", QJsonArray::fromStringList(failures)},
        {"bets_sent", double(bets_sent)},
        {"bets_accepted", double(bets_accepted)},
        {"bets_refused_late", double(bets_refused_late)},
        {"bets_refused_other", double(bets_refused_other)},
        {"bets_broadcast", double(bets_broadcast)},
        {"bets_below_floor", double(bets_below_floor)},
        {"rounds_settled", double(rounds_settled)},
        {"rounds_mismatched", double(rounds_mismatched)},
        {"rounds", rounds_json},
        {"game_start_ns", double(game_start_ns)},
        {"game_end_ns", double(game_end_ns)},
        {"bytes_in_game", double(bytes_in_game)},
    };
}

Tally Tally::from_json(const QJsonObject &j)
{
    auto number = [&j](const char *key) { return qint64(j.value(QLatin1StringView(key)).toDouble(-1)); };
    Tally t;
    t.bots = int(number("bots"));
    t.watchers = std::max(0, int(number("watchers")));
    t.finished = int(number("finished"));
    t.failed = int(number("failed"));
    for (const QJsonValue &f : j.value(QLatin1StringView("failures")).toArray())
        t.failures.append(f.toString());
    t.bets_sent = number("bets_sent");
    t.bets_accepted = number("bets_accepted");
    t.bets_refused_late = number("bets_refused_late");
    t.bets_refused_other = number("bets_refused_other");
    t.bets_broadcast = number("bets_broadcast");
    t.bets_below_floor = number("bets_below_floor");
    t.rounds_settled = number("rounds_settled");
    t.rounds_mismatched = number("rounds_mismatched");
    const QJsonObject rounds_json = j.value(QLatin1StringView("rounds")).toObject();
    for (auto it = rounds_json.begin(); it != rounds_json.end(); ++it) {
        const QJsonObject r = it.value().toObject();
        Round &round = t.rounds[it.key()];
        round.first_stop = qint64(r.value(QLatin1StringView("first_stop")).toDouble(-1));
        for (const QJsonValue &v : r.value(QLatin1StringView("held")).toArray())
            round.held.append(qint64(v.toDouble()));
    }
    t.game_start_ns = number("game_start_ns");
    t.game_end_ns = number("game_end_ns");
    t.bytes_in_game = std::max<qint64>(0, number("bytes_in_game"));
    return t;
}

// The values are taken by value, so sorting leaves the caller's list untouched. Empty input gives
// 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least p % of the values at or
    // below it. The small allowance keeps 0.99 * 100 from rounding up a rank.
    const double rank = std::ceil(p / 100.0 * double(values.size()) - 1e-9);
    // Worked examples: 100 values at p 99 give rank 99 and index 98. Three values at p 50 give
    // rank ceil(1.5) = 2, the middle value. p 100 gives the largest value, and p 0 is clamped to
    // the smallest.
    return values[qBound<qsizetype>(0, qsizetype(rank) - 1, values.size() - 1)];
}

namespace {

// One decimal below 100, whole numbers from 100 up: 12.34 prints as "12.3" and 250.6 as "251".
QString ms(double value)
{
    return QString::number(value, 'f', value < 100 ? 1 : 0);
}

// The p 100 figure is the maximum, since its rank equals the full count.
QString spread(const QList<double> &values)
{
    return QStringLiteral("p50 %1 ms, p99 %2 ms, max %3 ms")
        .arg(ms(percentile(values, 50)), ms(percentile(values, 99)), ms(percentile(values, 100)));
}

} // namespace

QString report(const Tally &t, const ServerSamples *server)
{
    // Per round, the last bot; per bot and round, each bot. Both from the
    // first bot that heard the round stop, so the last bot of a round is
    // never faster than any bot of that round.
    QList<double> last_bot, each_bot;
    int heard_by_all = 0;
    for (const Tally::Round &r : t.rounds) {
        // Rounds where no bot heard the stop, or where no bot held the winners, give no figures.
        if (r.first_stop < 0 || r.held.isEmpty())
            continue;
        // Example: the stop is first heard at 1,000,000,000 ns, and winners are held at
        // 1,004,000,000 and 1,012,500,000 ns. That adds 4.0 and 12.5 to each_bot and 12.5 to
        // last_bot.
        qint64 last = r.first_stop;
        for (qint64 held : r.held) {
            last = qMax(last, held);
            each_bot.append(double(held - r.first_stop) / 1e6);
        }
        last_bot.append(double(last - r.first_stop) / 1e6);
        // bots includes watchers, so a round counts as heard by all only when every seated bot and
        // every watcher held its winners.
        if (r.held.size() == t.bots)
            ++heard_by_all;
    }
    QString out;
    // Bots that neither finished nor failed were still waiting when finish ran.
    const int unfinished = t.bots - t.finished - t.failed;
    out += QStringLiteral("dk-bots: %1 bots (%2 of them watching from the lobby) in %3 process(es); %4 finished "
                          "their game, %5 failed, %6 still waiting for theirs when the time ran out\n")
               .arg(t.bots)
               .arg(t.watchers)
               .arg(t.processes)
               .arg(t.finished)
               .arg(t.failed)
               .arg(unfinished);
    for (const QString &f : t.failures)
        out += QStringLiteral("  %1\n").arg(f);
    out += QStringLiteral("bets: %1 sent; %2 accepted; %3 refused as late (they reached the server after the "
                          "round had closed); %4 refused for any other reason\n")
               .arg(t.bets_sent)
               .arg(t.bets_accepted)
               .arg(t.bets_refused_late)
               .arg(t.bets_refused_other);
    out += QStringLiteral("bets broadcast: %1 bet records heard by the observing bot, %2 of them stamped at or "
                          "below the game's floor\n")
               .arg(t.bets_broadcast)
               .arg(t.bets_below_floor);
    out += QStringLiteral("settlement: %1 bot-rounds with bets settled as the table pays, %2 mismatched\n")
               .arg(t.rounds_settled)
               .arg(t.rounds_mismatched);
    out += QStringLiteral("rounds measured: %1, %2 of them heard to the end by every bot\n")
               .arg(last_bot.size())
               .arg(heard_by_all);
    out += QStringLiteral("round stop -> the last bot holds all the winners, one figure per round (from the "
                          "first bot reading qz_round_stop to the last bot, seated or watching, reading "
                          "qz_after_round_winners): %1\n")
               .arg(spread(last_bot));
    out += QStringLiteral("round stop -> a bot holds all the winners, one figure per bot and round (%1 figures, "
                          "from the same first qz_round_stop): %2\n")
               .arg(each_bot.size())
               .arg(spread(each_bot));
    // Bytes are divided over the rounds measured, then over the clients. 50,000,000 bytes over 10
    // rounds is 5.0 MB per round, and with 1000 bots that is 5.0 KB per client.
    if (!last_bot.isEmpty() && t.bytes_in_game > 0 && t.bots > 0) {
        const double per_round = double(t.bytes_in_game) / double(last_bot.size());
        out += QStringLiteral("bytes sent per round (every line the bots read from the game's start to its "
                              "numbers, over the rounds measured): %1 MB to all %2 clients, %3 KB per client\n")
                   .arg(per_round / 1e6, 0, 'f', 1)
                   .arg(t.bots)
                   .arg(per_round / double(t.bots) / 1e3, 0, 'f', 1);
    }
    double rss_mib = -1;
    // Two samples are the fewest that give a CPU span. With fewer, or with no watched process, the
    // server lines are left out and the summary says "not measured".
    if (server && server->cpu.size() >= 2) {
        rss_mib = double(server->rss_peak_kib) / 1024.0;
        const auto &first = server->cpu.first();
        const auto &last = server->cpu.last();
        const double wall = double(last.first - first.first) / 1e9;
        out += QStringLiteral("server: peak RSS %1 MiB; CPU %2 s over %3 s (%4% of one core on average, peak %5% "
                              "over 1 s)\n")
                   .arg(rss_mib, 0, 'f', 1)
                   .arg(last.second - first.second, 0, 'f', 2)
                   .arg(wall, 0, 'f', 1)
                   .arg(wall > 0 ? (last.second - first.second) / wall * 100.0 : 0.0, 0, 'f', 1)
                   .arg(server->cpu_peak_percent, 0, 'f', 1);
        // The samples that frame the game, from its start to its numbers.
        const QPair<qint64, double> *from = nullptr, *to = nullptr;
        // from ends as the last sample at or before the game's start, and to as the first sample
        // at or after its end. The span thus covers the whole game plus less than one sampling
        // interval at each end.
        for (const auto &s : server->cpu) {
            if (s.first <= t.game_start_ns)
                from = &s;
            if (!to && t.game_end_ns >= 0 && s.first >= t.game_end_ns)
                to = &s;
        }
        // A game with no end time, or with no samples framing it, prints no game line.
        if (from && to && to->first > from->first) {
            const double span = double(to->first - from->first) / 1e9;
            out += QStringLiteral("server during the game: CPU %1 s over %2 s (%3% of one core)\n")
                       .arg(to->second - from->second, 0, 'f', 2)
                       .arg(span, 0, 'f', 1)
                       .arg((to->second - from->second) / span * 100.0, 0, 'f', 1);
        }
    }
    QStringList faults;
    if (t.failed > 0)
        faults << QStringLiteral("%1 bots failed").arg(t.failed);
    if (unfinished > 0)
        faults << QStringLiteral("%1 bots unfinished").arg(unfinished);
    if (t.bets_refused_late > 0)
        faults << QStringLiteral("%1 bets late").arg(t.bets_refused_late);
    if (t.bets_refused_other > 0)
        faults << QStringLiteral("%1 bets refused").arg(t.bets_refused_other);
    // With a single observer, the two counts are equal when each accepted bet is heard exactly
    // once in the broadcasts. The printed difference is negative when more records were heard than
    // bets were accepted.
    if (t.bets_accepted != t.bets_broadcast)
        faults << QStringLiteral("%1 accepted bets not broadcast").arg(t.bets_accepted - t.bets_broadcast);
    if (t.bets_below_floor > 0)
        faults << QStringLiteral("%1 bets stamped below the floor").arg(t.bets_below_floor);
    if (t.rounds_mismatched > 0)
        faults << QStringLiteral("%1 bot-rounds settled wrongly").arg(t.rounds_mismatched);
    // This RESULT text is repeated at the end of the SUMMARY line.
    const QString result = faults.isEmpty() ? QStringLiteral("no bet lost, late or refused") : faults.join(u", ");
    out += QStringLiteral("RESULT: %1\n").arg(result);
    // Seated bots are bots minus watchers. For example, 100 clients of which 10 watch print as "90
    // + 10 watching".
    out += QStringLiteral("SUMMARY: %1 bots, %2 rounds: last bot holds the winners p99 %3 ms; bets %4 sent, %5 "
                          "accepted, %6 late, %7 refused; server peak RSS %8; %9")
               .arg(t.watchers > 0 ? QStringLiteral("%1 + %2 watching").arg(t.bots - t.watchers).arg(t.watchers)
                                   : QString::number(t.bots))
               .arg(last_bot.size())
               .arg(ms(percentile(last_bot, 99)))
               .arg(t.bets_sent)
               .arg(t.bets_accepted)
               .arg(t.bets_refused_late)
               .arg(t.bets_refused_other)
               .arg(rss_mib < 0 ? QStringLiteral("not measured") : QStringLiteral("%1 MiB").arg(rss_mib, 0, 'f', 0))
               .arg(result);
    return out;
}

} // namespace dk::bots
