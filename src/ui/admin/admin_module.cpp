/*
 * Builds the administrator's window as two tabs: an SRS tab and a Virtual Players tab. The SRS tab
 * has two module grids bound to the statistics models, a load chart and status panels. A timer
 * calls ServerStatistics::request, and each changed signal from the statistics refreshes the
 * panels and the chart. The timer is started when the SRS tab is shown in a visible window. It is
 * stopped when another tab is picked or when the program hides the window; minimising leaves it
 * running. Its period is re-read from the game data on game_loaded, and the virtual-player switch
 * and log are wired straight to VirtualPlayers signals.
 */
#include "ui/admin/admin_module.h"

#include "core/admin/admin_handlers.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/admin/srs_load_chart.h"
#include "ui/widgets/status_panels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

Tf_admin_module::Tf_admin_module(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_admin_module"));
    setWindowTitle(QStringLiteral("Admin"));
    // The grid models, status texts, timer target and virtual players all belong to the core's
    // admin handlers, not to this window.
    AdminHandlers &admin = *ctx.core.admin_handlers;

    pgc_admin = new QTabWidget(this);
    pgc_admin->setObjectName(QStringLiteral("pgc_admin"));

    ts_srs = new QWidget(pgc_admin);
    ts_srs->setObjectName(QStringLiteral("ts_srs"));
    dbg_srs1 = make_grid(QStringLiteral("dbg_srs1"), &admin.srs.srs1);
    dbg_srs1->setAccessibleName(QStringLiteral("SRS modules 1 to 34"));
    dbg_srs2 = make_grid(QStringLiteral("dbg_srs2"), &admin.srs.srs2);
    dbg_srs2->setAccessibleName(QStringLiteral("SRS modules 35 to 60"));
    auto *grids = new QHBoxLayout;
    grids->addWidget(dbg_srs1);
    grids->addWidget(dbg_srs2);
    // The bar starts with the first four status texts; show_statistics later refreshes as many
    // panels as the bar holds.
    sb_srs = new StatusPanels(QStringLiteral("sb_srs"),
                              {admin.srs.status[0], admin.srs.status[1], admin.srs.status[2], admin.srs.status[3]},
                              ts_srs);
    auto *srs_layout = new QVBoxLayout(ts_srs);
    srs_layout->setContentsMargins(2, 2, 2, 0);
    srs_layout->addLayout(grids, 1);
    srs_chart = new SrsLoadChart(ts_srs);
    srs_layout->addWidget(srs_chart);
    srs_layout->addWidget(sb_srs);
    pgc_admin->addTab(ts_srs, QStringLiteral("SRS"));

    ts_virtual_players = new QWidget(pgc_admin);
    ts_virtual_players->setObjectName(QStringLiteral("ts_virtual_players"));
    ckb_virtual_players = new QCheckBox(QStringLiteral("Virtual Players (Activate / Deactivate)"), ts_virtual_players);
    ckb_virtual_players->setObjectName(QStringLiteral("ckb_virtual_players"));
    log_virtual_players = new QPlainTextEdit(ts_virtual_players);
    log_virtual_players->setObjectName(QStringLiteral("log_virtual_players"));
    log_virtual_players->setAccessibleName(QStringLiteral("Virtual Players"));
    log_virtual_players->setReadOnly(true);
    // Past kLogLines (1000) blocks the memo drops its oldest lines, so a long session cannot grow
    // it without bound.
    log_virtual_players->setMaximumBlockCount(kLogLines);
    auto *vp_layout = new QVBoxLayout(ts_virtual_players);
    vp_layout->addWidget(ckb_virtual_players);
    vp_layout->addWidget(log_virtual_players, 1);
    pgc_admin->addTab(ts_virtual_players, QStringLiteral("Virtual Players"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pgc_admin);
    resize(1100, 660);

    srs_timer = new QTimer(this);
    srs_timer->setObjectName(QStringLiteral("srs_timer"));
    // Each tick asks the server for statistics; the answer comes back through
    // ServerStatistics::changed, connected two lines below.
    connect(srs_timer, &QTimer::timeout, &admin.srs, &ServerStatistics::request);
    // The refresh period is part of the game data, so it is set again whenever a game loads.
    connect(&ctx.core.game, &GameState::game_loaded, this, &Tf_admin_module::set_srs_period);
    connect(&admin.srs, &ServerStatistics::changed, this, &Tf_admin_module::show_statistics);
    // Picking the SRS tab in a visible window rebuilds the modules and starts refreshing; any
    // other tab stops the timer so unseen statistics are not polled.
    connect(pgc_admin, &QTabWidget::currentChanged, this, [this](int) {
        if (pgc_admin->currentWidget() == ts_srs && isVisible())
            show_srs();
        else
            srs_timer->stop();
    });

    VirtualPlayers &players = admin.virtual_players;
    // The switch drives the virtual players directly, while the core decides when the switch may
    // be used and when the log is cleared.
    connect(ckb_virtual_players, &QCheckBox::toggled, &players, &VirtualPlayers::set_active);
    connect(&players, &VirtualPlayers::switch_enabled_changed, ckb_virtual_players, &QCheckBox::setEnabled);
    connect(&players, &VirtualPlayers::log_cleared, log_virtual_players, &QPlainTextEdit::clear);
    connect(&players, &VirtualPlayers::logged, log_virtual_players,
            [this](const QStringList &lines) { log_virtual_players->appendPlainText(lines.join(u'\n')); });
}

// Builds a read-only, row-selecting table for one statistics model, with no row header and row
// heights of one text line plus 4 pixels.
QTableView *Tf_admin_module::make_grid(const QString &name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(ts_srs);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    // Both grids side by side show every column without scrolling.
    const int ch = grid->fontMetrics().horizontalAdvance(u'0');
    // Column widths in digit widths plus 8 pixels; with a 7-pixel '0' the second column is 26 * 7
    // + 8 = 190 pixels.
    const std::array<int, 5> widths = {3, 26, 7, 7, 8};
    for (std::size_t c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(int(c), widths[c] * ch + 8);
    // The last column takes whatever room is left, and with the bar turned off the grid never
    // scrolls sideways.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

void Tf_admin_module::set_srs_period()
{
    const int seconds = ctx_.core.game.srs_refresh_seconds;
    // Seconds become milliseconds before settings.interval maps them, so 5 gives 5000; a negative
    // period is treated as 0.
    srs_timer->setInterval(ctx_.core.settings.interval(qMax(seconds, 0) * 1000));
    // A period of 0 means no refresh; a running timer follows the new one.
    if (seconds <= 0)
        srs_timer->stop();
}

// Rebuilds the module rows, then starts or restarts the timer when the period is positive; with 0
// or less the timer is left as it is.
void Tf_admin_module::show_srs()
{
    ctx_.core.admin_handlers->srs.rebuild_modules();
    if (ctx_.core.game.srs_refresh_seconds > 0)
        srs_timer->start();
}

void Tf_admin_module::showEvent(QShowEvent *event)
{
    // Minimised and restored, the window stays where it was, on its tab, and
    // the statistics go on refreshing.
    if (event->spontaneous()) {
        QWidget::showEvent(event);
        return;
    }
    // A show by the program centres the frame on the available area of the window's screen.
    if (QScreen *s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    {
        // With signals blocked the tab change does not run the currentChanged handler, which would
        // call show_srs a second time.
        const QSignalBlocker quiet(pgc_admin);
        pgc_admin->setCurrentWidget(ts_srs);
    }
    show_srs();
    QWidget::showEvent(event);
}

void Tf_admin_module::hideEvent(QHideEvent *event)
{
    // Only a hide by the program stops refreshing; minimising keeps the timer going, matching
    // showEvent.
    if (!event->spontaneous())
        srs_timer->stop();
    QWidget::hideEvent(event);
}

// Copies each status text into the panel of the same index and hands the per-module loads to the
// chart; status must hold at least as many entries as the bar has panels.
void Tf_admin_module::show_statistics()
{
    const ServerStatistics &srs = ctx_.core.admin_handlers->srs;
    for (int i = 0; i < sb_srs->count(); ++i)
        sb_srs->set_panel(i, srs.status[std::size_t(i)]);
    srs_chart->set_loads(srs.loads);
}

} // namespace dk
