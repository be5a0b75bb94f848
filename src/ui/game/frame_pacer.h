#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace dk {

// Paints a window at most once a frame. Every broadcast changes what the
// lobby and the table show, and the server sends a full house's joins,
// bets and presence one line at a time: painting after each line, as Qt
// does, cost far more than handling the lines. The changes still reach the
// controls at once; only the painting waits, for at most a frame, and then
// shows them all.
class FramePacer : public QObject {
    Q_OBJECT
public:
    // The pacer lives as long as the window.
    explicit FramePacer(QWidget *window, int frame_ms = 16);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    int frame_ms_;
    QElapsedTimer since_paint_;
    QTimer next_frame_;
};

} // namespace dk
