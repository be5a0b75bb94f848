#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

class QWidget;

namespace dk {

class Client;

// The load test's seat in a real client. Off unless the environment variable
// DK_LOAD_PROBE names a probe file: a regular file of this user that nobody
// else may read or write (mode 0600), with the lines referral=, name=,
// password=, room= (default r5) and seat_seconds= (default 300). Nothing
// from the network can switch it on, and the password never appears on a
// command line.
//
// Switched on, it does what a person would, through the windows and their
// controls: registers with the referral code when the machine has no
// account, logs in, and joins the room once the game data allows it. From
// the table's first frame (its opening is the player's own doing) to the
// game's published numbers it measures the event loop: a 1 ms timer notes
// every gap between its ticks, which is as long as the loop was busy (or
// the process not running; the window thread's CPU time in each gap tells
// the two apart). At the game's end it prints
//   client: longest stall N ms, p99 M ms, CPU P % of one core
// where p99 is weighted by time (99 % of the time at the table was spent in
// gaps no longer than M ms), and the CPU is the whole process's over that
// time; then the client ends. A client not seated within seat_seconds prints
// why and ends with status 3.
class StallProbe : public QObject {
    Q_OBJECT
public:
    explicit StallProbe(Client &client, QObject *parent = nullptr);
    bool enabled() const { return enabled_; }

Q_SIGNALS:
    // Each line printed after "client: ".
    void reported(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void say(const QString &line);
    void start_measuring();
    bool read_settings(const QString &path, QString *why);
    void step();
    void answer_dialogs();
    void seated();
    void tick();
    void finish();
    void fail(const QString &why);
    QWidget *shown(const QString &window) const;
    template <typename T> T *control(QWidget *window, const QString &name) const;
    // A click once per showing of its window.
    void click_once(QWidget *window, const QString &button);

    Client &client_;
    bool enabled_ = false;
    QHash<QString, QString> settings_;
    QString room_;
    QTimer step_timer_;
    QElapsedTimer since_start_;
    qint64 seat_deadline_ms_ = 0;
    QHash<QWidget *, bool> clicked_; // by window, while it stays shown
    bool seated_ = false;
    bool measuring_ = false;
    bool done_ = false;

    QTimer tick_timer_;
    QElapsedTimer table_clock_;
    qint64 last_tick_ns_ = 0;
    qint64 cpu_at_seat_ns_ = 0;
    std::vector<qint64> gaps_ns_;
    // The lines handled since the last tick, and those of the longest gap,
    // so that the report says what held the loop.
    QStringList lines_in_gap_;
    QString longest_gap_lines_;
    qint64 longest_gap_ns_ = -1;
    qint64 longest_gap_work_ns_ = 0;
    qint64 longest_work_ns_ = 0;
    qint64 last_tick_cpu_ns_ = 0;
};

} // namespace dk
