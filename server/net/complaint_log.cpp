/*
 * Keeps one source's complaints from flooding the log. A period starts with the first complaint
 * after a quiet spell, and within it each kind has at most kLinesPerPeriod lines written; the rest
 * are only counted. When the timer ends the period, or the object is destroyed, each kind with
 * counted complaints gets one summary line, and all counts go back to zero. Refusals are logged as
 * info and the other kinds as warnings.
 */
#include "server/net/complaint_log.h"

#include "server/server_log.h"

#include <QTimerEvent>

namespace dk::srv {
namespace {

// A whole complaint is short; the network text in it is cut long before.
constexpr qsizetype kMaxLine = 400;

QString summary(Complaint kind, int count, const QString &source)
{
    switch (kind) {
    case Complaint::BadLine:
        return QStringLiteral("%1 more bad lines from %2").arg(count).arg(source);
    case Complaint::Refusal:
        return QStringLiteral("%1 more refused requests from %2").arg(count).arg(source);
    case Complaint::RefusedConnection:
        break;
    }
    // Refused connections are counted at the server's door, not for one peer, so their summary
    // names no source.
    return QStringLiteral("%1 more connections refused at the per-address limits").arg(count);
}

void write(Complaint kind, const QString &line)
{
    // Refusals are the game's ordinary business; the rest is somebody's fault.
    if (kind == Complaint::Refusal)
        qCInfo(lc_server, "%s", qPrintable(line));
    else
        qCWarning(lc_server, "%s", qPrintable(line));
}

} // namespace

// A period of 0 or less becomes 1 ms, so the timer always gets a positive interval.
ComplaintLog::ComplaintLog(QString source, int period_ms, QObject *parent)
    : QObject(parent)
    , source_(std::move(source))
    , period_ms_(qMax(period_ms, 1))
{}

ComplaintLog::~ComplaintLog()
{
    // Counts still pending are written when the source goes, not lost.
    end_period();
}

void ComplaintLog::complain(Complaint kind, const QString &text)
{
    if (!period_.isActive())
        period_.start(period_ms_, this);
    const auto k = std::size_t(kind);
    // With five lines a period, the sixth to eighth bad lines are only counted, and the end of the
    // period writes "3 more bad lines from" and the source.
    if (logged_[k] >= kLinesPerPeriod) {
        ++left_out_[k];
        return;
    }
    ++logged_[k];
    const QString safe = log_text(text, kMaxLine);
    write(kind, source_.isEmpty() ? safe : source_ + QStringLiteral(": ") + safe);
}

void ComplaintLog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == period_.timerId())
        end_period();
    else
        QObject::timerEvent(event);
}

void ComplaintLog::end_period()
{
    period_.stop();
    for (int k = 0; k < kKinds; ++k) {
        if (left_out_[std::size_t(k)] > 0)
            write(Complaint(k), summary(Complaint(k), left_out_[std::size_t(k)], source_));
    }
    logged_.fill(0);
    left_out_.fill(0);
}

} // namespace dk::srv
