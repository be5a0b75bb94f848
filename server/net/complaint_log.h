#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <array>

namespace dk::srv {

// The wrongs a source meets, by kind: lines that cannot be served, requests
// refused, and connections refused at the door.
enum class Complaint { BadLine, Refusal, RefusedConnection };

// What one source (a connection, or the server's door) writes into the log:
// the first few complaints of each kind in a period, each on its own line,
// then only a count, told in one line when the period ends (or the source
// goes), so a flood of bad lines cannot flood the log. Every text is made
// fit for one log line first.
class ComplaintLog : public QObject {
public:
    static constexpr int kLinesPerPeriod = 5;

    // source prefixes every line ("#12 10.0.0.7:50211"); empty for none.
    ComplaintLog(QString source, int period_ms, QObject *parent = nullptr);
    ~ComplaintLog() override;

    void complain(Complaint kind, const QString &text);

private:
    void timerEvent(QTimerEvent *event) override;
    // Logs the counts of what was left out, and begins a new period.
    void end_period();

    static constexpr int kKinds = 3;
    QString source_;
    int period_ms_;
    QBasicTimer period_;
    std::array<int, kKinds> logged_{};
    std::array<int, kKinds> left_out_{};
};

} // namespace dk::srv
