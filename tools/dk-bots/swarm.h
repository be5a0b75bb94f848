#pragma once

#include "bot.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace dk::bots {

struct SwarmOptions {
    BotOptions bot;
    int count = 5;
    int connect_interval_ms = 2;
    int duration_seconds = 0; // stop after this long; 0: when every bot is done
    qint64 watch_pid = 0;     // the server process, for its memory and CPU
    bool report = false;
};

// Runs the bots and gathers what a load test reports: the time from a
// round's stop to the last bot receiving its winners, and whether every bet
// was accepted, broadcast and settled.
class Swarm : public QObject, public BotEvents {
    Q_OBJECT
public:
    explicit Swarm(SwarmOptions options, QObject *parent = nullptr);
    void start();
    QString report() const;

    void round_stop_seen(int index, const QString &key, qint64 ns) override;
    void round_winners_seen(int index, const QString &key, qint64 ns) override;
    void bets_broadcast_seen(int records, int below_floor) override;
    void game_edge_seen(bool start, qint64 ns) override;
    void bot_finished(int index) override;
    void bot_failed(int index, const QString &why) override;

Q_SIGNALS:
    void done();

private:
    void sample_server();
    void finish();

    struct Round {
        qint64 first_stop = -1;
        QHash<int, qint64> winners; // last winners line per bot
        int stops = 0;
    };

    SwarmOptions options_;
    QElapsedTimer clock_;
    std::vector<std::unique_ptr<Bot>> bots_;
    QHash<QString, Round> rounds_;
    QStringList round_order_;
    qint64 bets_broadcast_ = 0;
    qint64 bets_below_floor_ = 0;
    int finished_ = 0;
    int failed_ = 0;
    QStringList failures_;
    QTimer sampler_;
    double cpu_start_s_ = -1;
    double cpu_last_s_ = 0;
    qint64 cpu_start_ns_ = 0;
    qint64 cpu_last_ns_ = 0;
    double cpu_peak_percent_ = 0;
    qint64 rss_peak_kib_ = 0;
    bool finishing_ = false;
    QList<QPair<qint64, double>> cpu_samples_; // (ns, CPU seconds)
    qint64 game_start_ns_ = -1;
    qint64 game_end_ns_ = -1;
};

} // namespace dk::bots
