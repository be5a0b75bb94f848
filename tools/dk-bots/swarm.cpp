#include "swarm.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace dk::bots {
namespace {

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype i =
        qBound<qsizetype>(0, qsizetype(p / 100.0 * double(values.size()) + 0.999999) - 1, values.size() - 1);
    return values[i];
}

// CPU seconds (user + system) of a process, and its peak resident memory.
bool read_proc(qint64 pid, double *cpu_s, qint64 *peak_kib)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    const double ticks = double(sysconf(_SC_CLK_TCK));
    *cpu_s = (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                *peak_kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return true;
}

} // namespace

Swarm::Swarm(SwarmOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
{
    sampler_.setInterval(1000);
    connect(&sampler_, &QTimer::timeout, this, &Swarm::sample_server);
}

void Swarm::start()
{
    clock_.start();
    for (int i = 0; i < options_.count; ++i) {
        bots_.push_back(std::make_unique<Bot>(i + 1, options_.bot, *this, clock_));
        bots_.back()->observer = i == 0;
    }
    for (int i = 0; i < options_.count; ++i) {
        Bot *bot = bots_[std::size_t(i)].get();
        QTimer::singleShot(i * options_.connect_interval_ms, bot, &Bot::start);
    }
    if (options_.watch_pid > 0) {
        sample_server();
        sampler_.start();
    }
    if (options_.duration_seconds > 0)
        QTimer::singleShot(options_.duration_seconds * 1000, this, &Swarm::finish);
}

void Swarm::sample_server()
{
    double cpu = 0;
    qint64 peak = 0;
    if (!read_proc(options_.watch_pid, &cpu, &peak))
        return;
    const qint64 now = clock_.nsecsElapsed();
    if (cpu_start_s_ < 0) {
        cpu_start_s_ = cpu;
        cpu_start_ns_ = now;
    } else if (now > cpu_last_ns_) {
        cpu_peak_percent_ = qMax(cpu_peak_percent_, (cpu - cpu_last_s_) / (double(now - cpu_last_ns_) / 1e9) * 100.0);
    }
    cpu_last_s_ = cpu;
    cpu_last_ns_ = now;
    cpu_samples_.append({now, cpu});
    rss_peak_kib_ = qMax(rss_peak_kib_, peak);
}

void Swarm::round_stop_seen(int, const QString &key, qint64 ns)
{
    Round &r = rounds_[key];
    if (r.first_stop < 0 || ns < r.first_stop)
        r.first_stop = ns;
    if (r.stops++ == 0)
        round_order_.append(key);
}

void Swarm::round_winners_seen(int index, const QString &key, qint64 ns)
{
    Round &r = rounds_[key];
    r.winners.insert(index, qMax(r.winners.value(index, 0), ns));
}

void Swarm::bets_broadcast_seen(int records, int below_floor)
{
    bets_broadcast_ += records;
    bets_below_floor_ += below_floor;
}

void Swarm::game_edge_seen(bool start, qint64 ns)
{
    if (start && game_start_ns_ < 0)
        game_start_ns_ = ns;
    if (!start && game_start_ns_ >= 0)
        game_end_ns_ = qMax(game_end_ns_, ns);
}

void Swarm::bot_finished(int)
{
    if (++finished_ + failed_ >= options_.count)
        QTimer::singleShot(300, this, &Swarm::finish);
}

void Swarm::bot_failed(int index, const QString &why)
{
    ++failed_;
    if (failures_.size() < 10)
        failures_.append(QStringLiteral("bot %1: %2").arg(index).arg(why));
    if (finished_ + failed_ >= options_.count)
        QTimer::singleShot(300, this, &Swarm::finish);
}

void Swarm::finish()
{
    if (finishing_)
        return;
    finishing_ = true;
    if (options_.watch_pid > 0)
        sample_server();
    for (auto &bot : bots_)
        bot->stop();
    if (options_.report) {
        std::printf("%s\n", report().toUtf8().constData());
        std::fflush(stdout);
    }
    QTimer::singleShot(400, this, &Swarm::done);
}

QString Swarm::report() const
{
    qint64 sent = 0, accepted = 0, refused = 0, settled = 0, mismatched = 0;
    for (const auto &bot : bots_) {
        sent += bot->bets_sent;
        accepted += bot->bets_accepted;
        refused += bot->bets_refused;
        settled += bot->rounds_settled;
        mismatched += bot->rounds_mismatched;
    }
    QList<double> last_client, each_client;
    int full_rounds = 0;
    for (const QString &key : round_order_) {
        const Round &r = rounds_[key];
        if (r.winners.isEmpty() || r.first_stop < 0)
            continue;
        qint64 last = 0;
        for (qint64 t : r.winners) {
            last = qMax(last, t);
            each_client.append(double(t - r.first_stop) / 1e6);
        }
        last_client.append(double(last - r.first_stop) / 1e6);
        if (r.winners.size() == options_.count)
            ++full_rounds;
    }
    QString out;
    out += QStringLiteral("dk-bots: %1 bots (%2 finished, %3 failed), %4 rounds seen (%5 by every bot)\n")
               .arg(options_.count)
               .arg(finished_)
               .arg(failed_)
               .arg(last_client.size())
               .arg(full_rounds);
    for (const QString &f : failures_)
        out += QStringLiteral("  %1\n").arg(f);
    out +=
        QStringLiteral("bets: %1 sent, %2 accepted, %3 refused; %4 bets broadcast (%5 records at or below the floor)\n")
            .arg(sent)
            .arg(accepted)
            .arg(refused)
            .arg(bets_broadcast_)
            .arg(bets_below_floor_);
    out += QStringLiteral("settlement: %1 bot-rounds with bets settled as the table pays, %2 mismatched\n")
               .arg(settled)
               .arg(mismatched);
    out += QStringLiteral("round stop -> last bot has the winners: p50 %1 ms, p99 %2 ms, max %3 ms\n")
               .arg(percentile(last_client, 50), 0, 'f', 2)
               .arg(percentile(last_client, 99), 0, 'f', 2)
               .arg(percentile(last_client, 100), 0, 'f', 2);
    out += QStringLiteral("round stop -> each bot has the winners: p50 %1 ms, p99 %2 ms\n")
               .arg(percentile(each_client, 50), 0, 'f', 2)
               .arg(percentile(each_client, 99), 0, 'f', 2);
    if (options_.watch_pid > 0 && cpu_start_s_ >= 0) {
        const double wall = double(cpu_last_ns_ - cpu_start_ns_) / 1e9;
        out += QStringLiteral(
                   "server: peak RSS %1 MiB; CPU %2 s over %3 s (%4% of one core on average, peak %5% over 1 s)\n")
                   .arg(double(rss_peak_kib_) / 1024.0, 0, 'f', 1)
                   .arg(cpu_last_s_ - cpu_start_s_, 0, 'f', 2)
                   .arg(wall, 0, 'f', 1)
                   .arg(wall > 0 ? (cpu_last_s_ - cpu_start_s_) / wall * 100.0 : 0.0, 0, 'f', 1)
                   .arg(cpu_peak_percent_, 0, 'f', 1);
        // The samples that frame the game from its start to its numbers.
        const QPair<qint64, double> *from = nullptr, *to = nullptr;
        for (const auto &s : cpu_samples_) {
            if (s.first <= game_start_ns_)
                from = &s;
            if (!to && game_end_ns_ >= 0 && s.first >= game_end_ns_)
                to = &s;
        }
        if (from && to && to->first > from->first) {
            const double span = double(to->first - from->first) / 1e9;
            out += QStringLiteral("server during the game: CPU %1 s over %2 s (%3% of one core)\n")
                       .arg(to->second - from->second, 0, 'f', 2)
                       .arg(span, 0, 'f', 1)
                       .arg((to->second - from->second) / span * 100.0, 0, 'f', 1);
        }
    }
    const bool lost = accepted != bets_broadcast_ || mismatched != 0 || refused != 0 || bets_below_floor_ != 0;
    out += lost ? QStringLiteral("RESULT: bets were lost or refused") : QStringLiteral("RESULT: no bet lost");
    return out;
}

} // namespace dk::bots
