#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace dk::bots {

// What one swarm of bots measured, in a form that the swarms of several
// processes merge into one report. Times are monotonic nanoseconds, shared by
// every process of the machine.
struct Tally {
    struct Round {
        qint64 first_stop = -1; // the first bot that heard "qz_round_stop"
        QList<qint64> held;     // each bot that then held all the winners
    };

    int bots = 0;     // every client the bots play, watchers included
    int watchers = 0; // of them, lobby visitors seated nowhere
    int processes = 1;
    int finished = 0;
    int failed = 0;
    QStringList failures; // the first few
    qint64 bets_sent = 0;
    qint64 bets_accepted = 0;
    qint64 bets_refused_late = 0;
    qint64 bets_refused_other = 0;
    qint64 bets_broadcast = 0;
    qint64 bets_below_floor = 0;
    qint64 rounds_settled = 0;
    qint64 rounds_mismatched = 0;
    QMap<QString, Round> rounds; // by "game/round"
    qint64 game_start_ns = -1;
    qint64 game_end_ns = -1;
    // The bytes the server sent them all from the game's start to its numbers.
    qint64 bytes_in_game = 0;

    void merge(const Tally &other);
    QJsonObject to_json() const;
    static Tally from_json(const QJsonObject &json);
};

// The server's CPU and peak memory, sampled once a second by the process
// that started the bots.
struct ServerSamples {
    qint64 rss_peak_kib = 0;
    double cpu_peak_percent = 0;
    QList<QPair<qint64, double>> cpu; // (monotonic ns, CPU seconds)
};

// The nearest-rank percentile (p in 0..100) of unsorted values.
double percentile(QList<double> values, double p);

// The report, every line saying what it measures; the last line is the
// one-line summary.
QString report(const Tally &tally, const ServerSamples *server);

} // namespace dk::bots
