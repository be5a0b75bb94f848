/*
 * Runs one process's bots and gathers their reports into a Tally. start creates the seated bots,
 * then the watchers, and starts them one connect interval apart. Each bot calls back through the
 * BotEvents methods, which record round stop and winner times under each round key and count bets
 * and outcomes. When every bot has finished or failed, or the duration runs out, finish stops the
 * bots, sums their counters, copies the round times and emits done 400 ms later; tally() holds the
 * figures from then on. ProcessWatch samples another process's CPU time and peak memory from /proc
 * on a one-second timer.
 */
#include "swarm.h"

#include <QFile>

#include <unistd.h>

namespace dk::bots {

Swarm::Swarm(SwarmOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
{
    // The count includes watchers, because both kinds report finished or failed and the completion
    // checks compare against this sum.
    tally_.bots = options_.count + options_.watchers;
    tally_.watchers = options_.watchers;
}

void Swarm::start()
{
    for (int i = 0; i < options_.count; ++i) {
        bots_.push_back(std::make_unique<Bot>(options_.first_index + i, options_.bot, *this, readiness_));
        // In this swarm, only the first seated bot can be an observer.
        bots_.back()->observer = options_.observer && i == 0;
    }
    BotOptions watching = options_.bot;
    watching.watcher = true;
    // Watchers get names of their own: prefix "bot" gives bot1, bot2 for seated bots and botw1,
    // botw2 for watchers.
    watching.prefix += u'w';
    for (int i = 0; i < options_.watchers; ++i)
        bots_.push_back(std::make_unique<Bot>(options_.first_watcher_index + i, watching, *this, readiness_));
    // Bot i starts i times the interval after start(). With 2 ms, the 1000th bot (i = 999) starts
    // at 1998 ms.
    for (std::size_t i = 0; i < bots_.size(); ++i)
        QTimer::singleShot(int(i) * options_.connect_interval_ms, bots_[i].get(), &Bot::start);
    if (options_.duration_seconds > 0)
        QTimer::singleShot(options_.duration_seconds * 1000, this, &Swarm::finish);
}

void Swarm::round_stop_seen(int, const QString &key, qint64 ns)
{
    // operator[] creates the round with first_stop -1 on first mention. From then on, the earliest
    // time any bot reports is kept.
    Round &r = rounds_[key];
    if (r.first_stop < 0 || ns < r.first_stop)
        r.first_stop = ns;
}

void Swarm::winners_held(int index, const QString &key, qint64 ns)
{
    // QHash::insert replaces an existing entry, so a bot that reports the same round twice keeps
    // only its last time.
    rounds_[key].held.insert(index, ns);
}

void Swarm::bets_broadcast_seen(int records, int below_floor)
{
    tally_.bets_broadcast += records;
    tally_.bets_below_floor += below_floor;
}

void Swarm::game_edge_seen(bool start, qint64 ns)
{
    if (start && tally_.game_start_ns < 0)
        tally_.game_start_ns = ns;
    if (!start && tally_.game_start_ns >= 0)
        tally_.game_end_ns = qMax(tally_.game_end_ns, ns);
}

void Swarm::bot_finished(int)
{
    // Both completion paths wait 300 ms before finish. The finishing_ flag there keeps finish from
    // running twice when the duration timer also fires.
    if (++tally_.finished + tally_.failed >= tally_.bots)
        QTimer::singleShot(300, this, &Swarm::finish);
}

void Swarm::bot_failed(int index, const QString &why)
{
    ++tally_.failed;
    // Only the first ten reasons are kept. A negative index marks a watcher and is printed as a
    // positive number.
    if (tally_.failures.size() < 10)
        tally_.failures.append(index < 0 ? QStringLiteral("watcher %1: %2").arg(-index).arg(why)
                                         : QStringLiteral("bot %1: %2").arg(index).arg(why));
    if (tally_.finished + tally_.failed >= tally_.bots)
        QTimer::singleShot(300, this, &Swarm::finish);
}

void Swarm::finish()
{
    if (finishing_)
        return;
    finishing_ = true;
    for (auto &bot : bots_) {
        bot->stop();
        tally_.bets_sent += bot->bets_sent;
        tally_.bets_accepted += bot->bets_accepted;
        tally_.bets_refused_late += bot->bets_refused_late;
        tally_.bets_refused_other += bot->bets_refused;
        tally_.rounds_settled += bot->rounds_settled;
        tally_.rounds_mismatched += bot->rounds_mismatched;
        tally_.bytes_in_game += bot->bytes_in_game;
    }
    for (auto it = rounds_.cbegin(); it != rounds_.cend(); ++it) {
        Tally::Round &r = tally_.rounds[it.key()];
        r.first_stop = it->first_stop;
        // held becomes a list in hash order. report uses only the times, not which bot each came
        // from.
        r.held = it->held.values();
    }
    QTimer::singleShot(400, this, &Swarm::done);
}

Tally Swarm::tally() const
{
    return tally_;
}

namespace {

// CPU seconds (user + system) of a process, and its peak resident memory.
bool read_proc(qint64 pid, double *cpu_s, qint64 *peak_kib)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The process name in parentheses may contain spaces, so parsing starts two bytes past the
    // last ")". That puts state (field 3) at index 0, so utime and stime (fields 14 and 15) land
    // at indexes 11 and 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    const double ticks = double(sysconf(_SC_CLK_TCK));
    *cpu_s = (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // A line such as "VmHWM:   1234 kB" yields 1234 once the label, the spaces and the
            // unit are cut away.
            if (line.startsWith("VmHWM:"))
                *peak_kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return true;
}

} // namespace

ProcessWatch::ProcessWatch(qint64 pid, QObject *parent)
    : QObject(parent)
    , pid_(pid)
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ProcessWatch::sample);
    // The first sample is taken here, so the first timer tick already has a baseline to compare
    // with.
    sample();
    timer_.start();
}

void ProcessWatch::sample()
{
    double cpu = 0;
    qint64 peak = 0;
    // A process that cannot be read, for example one that has exited, adds no sample.
    if (!read_proc(pid_, &cpu, &peak))
        return;
    const qint64 now = monotonic_ns();
    if (!samples_.cpu.isEmpty()) {
        const auto &last = samples_.cpu.last();
        // Peak CPU is the rise in CPU seconds divided by the wall time between samples. For
        // example, 0.5 s more over 1 s of wall time gives 50%.
        if (now > last.first)
            samples_.cpu_peak_percent = qMax(samples_.cpu_peak_percent,
                                             (cpu - last.second) / (double(now - last.first) / 1e9) * 100.0);
    }
    samples_.cpu.append({now, cpu});
    samples_.rss_peak_kib = qMax(samples_.rss_peak_kib, peak);
}

} // namespace dk::bots
