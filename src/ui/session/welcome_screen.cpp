/*
 * Builds a frameless black splash dialog with the title, the package version and a five-step
 * progress bar, then closes it on a timer. start() resets the tick counter and the bar, shows the
 * dialog application-modal and centred on its screen, and starts the timer. Each timeout moves the
 * bar on, and once the counter has passed 5 it stops the timer and accepts the dialog. Key presses
 * are swallowed, so Escape cannot reject the dialog as it would by default in a QDialog.
 */
#include "ui/session/welcome_screen.h"

#include "core/session/client_core.h"
#include "core/upgrade/package_version.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

Tf_welcome_screen::Tf_welcome_screen(UiContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_welcome_screen"));
    setWindowTitle(QStringLiteral("Welcome"));
    setStyleSheet(QStringLiteral("QDialog { background: black; } QLabel { color: white; }"
                                 "QProgressBar { background: #111; border: 1px solid #555; color: white; }"
                                 "QProgressBar::chunk { background: #c8102e; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    // Every label is centred and stacked in the same vertical layout, so the order of the add
    // calls is the order shown on screen.
    auto add = [&](const QString &text, int point_size, bool bold, const QString &name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPointSize(point_size);
        f.setBold(bold);
        l->setFont(f);
        layout->addWidget(l);
    };
    add(QStringLiteral("Multiplayer Performance Roulette Game"), 12, false, QStringLiteral("lbl_subtitle"));
    add(QStringLiteral("DASHER-KEEPERS ROULETTE"), 22, true, QStringLiteral("lbl_title"));
    // The package's own version: "2.48" for a release, with the commit
    // after it for a build between releases.
    add(QStringLiteral("Version: ") + package_version(), 10, false, QStringLiteral("lbl_version"));
    layout->addSpacing(12);
    connecting_bar = new QProgressBar(this);
    connecting_bar->setObjectName(QStringLiteral("connecting_bar"));
    // The range 0..5 matches the tick count that timer_welcome_screenTimer clamps to, so the bar
    // is full one tick before the dialog closes.
    connecting_bar->setRange(0, 5);
    connecting_bar->setValue(0);
    connecting_bar->setTextVisible(false);
    connecting_bar->setFixedHeight(10);
    layout->addWidget(connecting_bar);
    layout->addSpacing(12);
    add(QStringLiteral("Orvanta - Multiplayer Gaming Hub"), 10, false, QStringLiteral("lbl_hub"));
    // Wide enough for the title in its large font, whatever the fonts.
    setFixedSize(sizeHint().expandedTo(QSize(460, 220)));

    timer_welcome_screen = new QTimer(this);
    timer_welcome_screen->setObjectName(QStringLiteral("timer_welcome_screen"));
    // The tick length comes from the settings, with 1000 ms as the base passed in.
    timer_welcome_screen->setInterval(ctx.core.settings.interval(1000));
    connect(timer_welcome_screen, &QTimer::timeout, this, &Tf_welcome_screen::timer_welcome_screenTimer);
}

void Tf_welcome_screen::start()
{
    timer_welcome_screen_tag = 0;
    connecting_bar->setValue(0);
    // Modality is set before show() because Qt applies it when the window is shown.
    setWindowModality(Qt::ApplicationModal);
    show();
    // Centring happens after show(), when the window has a screen; with no screen the window stays
    // where the system placed it.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    timer_welcome_screen->start();
}

void Tf_welcome_screen::timer_welcome_screenTimer()
{
    // The counter runs from 0, so the bar shows 0, 1, 2, 3, 4, 5 and then 5 again. On that last
    // tick the counter is 6, which is past 5, so the timer stops and the dialog is accepted. qMin
    // keeps that 6 inside the bar's range.
    connecting_bar->setValue(qMin(timer_welcome_screen_tag, connecting_bar->maximum()));
    if (timer_welcome_screen_tag > 5) {
        timer_welcome_screen->stop();
        accept();
    }
    ++timer_welcome_screen_tag;
}

void Tf_welcome_screen::keyPressEvent(QKeyEvent *event)
{
    // The screen goes by its timer only.
    event->accept();
}

} // namespace dk
