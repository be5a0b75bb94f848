#pragma once

#include "bot.h"
#include "tally.h"

#include "server/net/readiness.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace dk::bots {

struct SwarmOptions {
    BotOptions bot;
    int count = 5;
    int first_index = 1; // bots are named prefix + index
    // Lobby visitors besides, named prefix + "w" + index.
    int watchers = 0;
    int first_watcher_index = 1;
    bool observer = true; // the first bot counts every bet broadcast
    int connect_interval_ms = 2;
    int duration_seconds = 0; // stop after this long; 0: when every bot is done
};

// Runs the bots of one process and gathers what a load test reports: when
// each bot heard each round stop and held its winners, and whether every bet
// was accepted, broadcast and settled.
class Swarm : public QObject, public BotEvents {
    Q_OBJECT
public:
    explicit Swarm(SwarmOptions options, QObject *parent = nullptr);
    void start();
    // Valid once done() was emitted.
    Tally tally() const;

    void round_stop_seen(int index, const QString &key, qint64 ns) override;
    void winners_held(int index, const QString &key, qint64 ns) override;
    void bets_broadcast_seen(int records, int below_floor) override;
    void game_edge_seen(bool start, qint64 ns) override;
    void bot_finished(int index) override;
    void bot_failed(int index, const QString &why) override;

Q_SIGNALS:
    void done();

private:
    void finish();

    struct Round {
        qint64 first_stop = -1;
        QHash<int, qint64> held; // by bot index
    };

    SwarmOptions options_;
    dk::srv::Readiness readiness_; // every bot's connection, watched as one
    std::vector<std::unique_ptr<Bot>> bots_;
    QHash<QString, Round> rounds_;
    Tally tally_;
    bool finishing_ = false;
};

// Samples a process's CPU time and peak memory once a second.
class ProcessWatch : public QObject {
    Q_OBJECT
public:
    explicit ProcessWatch(qint64 pid, QObject *parent = nullptr);
    void sample();
    const ServerSamples &samples() const { return samples_; }

private:
    qint64 pid_;
    QTimer timer_;
    ServerSamples samples_;
};

} // namespace dk::bots
