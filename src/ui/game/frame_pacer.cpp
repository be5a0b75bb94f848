/*
 * Holds back a window's UpdateRequest events until frame_ms has passed since the last one let
 * through; an early request is swallowed and a single-shot precise timer reposts it when the frame
 * is due.
 */
#include "ui/game/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace dk {

FramePacer::FramePacer(QWidget *window, int frame_ms)
    : QObject(window)
    , window_(window)
    , frame_ms_(frame_ms)
{
    next_frame_.setSingleShot(true);
    next_frame_.setTimerType(Qt::PreciseTimer);
    connect(&next_frame_, &QTimer::timeout, this, [this] {
        // The window's painter is still waiting for this request: it asks
        // for no other until one is handled.
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return QObject::eventFilter(watched, event);
    if (since_paint_.isValid() && since_paint_.elapsed() < frame_ms_) {
        // With frame_ms 16 and 10 ms since the last paint, the timer is armed for 6 ms; a timer
        // already running is left alone.
        if (!next_frame_.isActive())
            next_frame_.start(int(frame_ms_ - since_paint_.elapsed()));
        return true;
    }
    next_frame_.stop();
    since_paint_.start();
    return false;
}

} // namespace dk
