/*
 * Builds the roulette table window and ties it to the game state, the bets, the avatar cache and
 * the table clock. The constructor lays out the board with a lamp in each corner, the round lines
 * above and below it, the notebook pages and the figures beneath, the number history on the left
 * and the room panel on the right. It then connects table_changed to render and BetsState::changed
 * to render_balance. finished_game_shown_ is state shared by several handlers: it is set when the
 * player leaves the room while the window is visible, it blocks render and the landed-number
 * marks, and game_joined clears it and redraws. Closing the window, or the auto-close timer
 * running out, goes through leave_table, which may ask first and then sends the exit request.
 */
#include "ui/table/roulette_window.h"

#include "core/game/game_handlers.h"
#include "core/game/game_state.h"
#include "core/game/table_clock.h"
#include "core/session/client_core.h"
#include "ui/game/frame_pacer.h"
#include "ui/game/number_history.h"
#include "ui/game/room_info_panel.h"
#include "ui/game/show_avatar.h"
#include "ui/game/table_room_panel.h"
#include "ui/session/main_window.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/named_label.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk {

namespace {

// A corner lamp is a fixed 22 by 22 label that fills its background, so the Window colour that
// render puts in its palette shows as a solid square.
QLabel *lamp(const QString &name, QWidget *parent)
{
    auto *l = named_label(name, QString(), parent);
    l->setFixedSize(22, 22);
    l->setAutoFillBackground(true);
    return l;
}

} // namespace

// Qt::Window makes the table a separate top-level window even though it has a parent.
Tf_roulette::Tf_roulette(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_roulette"));
    setWindowTitle(QStringLiteral("Dasher-Keepers Roulette"));
    setAutoFillBackground(true);
    // The dark green felt with white text is inherited by the child labels; render later overrides
    // the text colour of the two win labels only.
    QPalette felt = palette();
    felt.setColor(QPalette::Window, QColor(0x0b, 0x33, 0x1a));
    felt.setColor(QPalette::WindowText, Qt::white);
    setPalette(felt);

    // The board stays disabled until a render sees a new board_serial and applies board_enabled.
    pnl_roulette_table = new BoardPanel(ctx, this);
    pnl_roulette_table->setEnabled(false);

    lbl_round_info_top = named_label(QStringLiteral("lbl_round_info_top"), QString(), this);
    lbl_round_info_bottom = named_label(QStringLiteral("lbl_round_info_bottom"), QString(), this);
    for (QLabel *l : {lbl_round_info_top, lbl_round_info_bottom}) {
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 3);
        l->setFont(f);
    }
    semaphore_top_left = lamp(QStringLiteral("semaphore_top_left"), this);
    semaphore_top_right = lamp(QStringLiteral("semaphore_top_right"), this);
    semaphore_bottom_left = lamp(QStringLiteral("semaphore_bottom_left"), this);
    semaphore_bottom_right = lamp(QStringLiteral("semaphore_bottom_right"), this);

    // The board grid below places ntbk_roulette, so build_pages has to run before the layout is
    // made.
    build_pages();

    history = new NumberHistory(this);
    history->setFixedWidth(64);

    // These starting captions and tags last only until the render and render_balance calls at the
    // end of the constructor replace them from the model.
    lbl_balance = named_label(QStringLiteral("lbl_balance"), QStringLiteral("2000"), this);
    lbl_balance->setProperty("tag", 2000);
    lbl_my_rank = named_label(QStringLiteral("lbl_my_rank"), QStringLiteral("0"), this);
    lbl_my_rank->setProperty("tag", 0);
    lbl_winning_status = named_label(QStringLiteral("lbl_winning_status"), QStringLiteral("Last Win"), this);
    lbl_winnings = named_label(QStringLiteral("lbl_winnings"), QStringLiteral("0"), this);
    lbl_winnings->setProperty("tag", 0);
    for (QLabel *l : {lbl_balance, lbl_my_rank, lbl_winning_status, lbl_winnings}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 4);
        l->setFont(f);
    }
    lbl_my_game_result = named_label(QStringLiteral("lbl_my_game_result"), QString(), this);
    lbl_my_game_result->setAlignment(Qt::AlignCenter);
    lbl_my_game_result->setWordWrap(true);
    {
        QFont f = lbl_my_game_result->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        lbl_my_game_result->setFont(f);
    }
    // It stays hidden until render finds a non-empty result in the model.
    lbl_my_game_result->hide();
    auto *figures = new QGridLayout;
    figures->addWidget(new QLabel(QStringLiteral("Balance"), this), 0, 0, Qt::AlignCenter);
    figures->addWidget(lbl_balance, 1, 0, Qt::AlignCenter);
    figures->addWidget(new QLabel(QStringLiteral("My Rank"), this), 0, 1, Qt::AlignCenter);
    figures->addWidget(lbl_my_rank, 1, 1, Qt::AlignCenter);
    figures->addWidget(lbl_winning_status, 0, 2, Qt::AlignCenter);
    figures->addWidget(lbl_winnings, 1, 2, Qt::AlignCenter);

    // The four side fields of the window point at widgets owned by the room panel; the window does
    // not create them itself.
    pnl_game_info_r = new TableRoomPanel(ctx, this);
    lbl_my_balance_r = pnl_game_info_r->lbl_my_balance_r;
    lbl_my_lover_r = pnl_game_info_r->lbl_my_lover_r;
    img_my_avatar_r = pnl_game_info_r->img_my_avatar_r;
    img_my_lover_avatar_r = pnl_game_info_r->img_my_lover_avatar_r;

    // The lamps sit in columns 0 and 2 of rows 0 and 2, framing the round lines and the board in
    // column 1; row 3, the notebook, takes all spare height.
    auto *board = new QGridLayout;
    board->setSpacing(4);
    board->addWidget(semaphore_top_left, 0, 0);
    board->addWidget(lbl_round_info_top, 0, 1);
    board->addWidget(semaphore_top_right, 0, 2);
    board->addWidget(pnl_roulette_table, 1, 1);
    board->addWidget(semaphore_bottom_left, 2, 0);
    board->addWidget(lbl_round_info_bottom, 2, 1);
    board->addWidget(semaphore_bottom_right, 2, 2);
    board->addWidget(ntbk_roulette, 3, 1);
    board->addLayout(figures, 4, 1);
    board->addWidget(lbl_my_game_result, 5, 1);
    board->setRowStretch(3, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(history);
    layout->addLayout(board, 1);
    layout->addWidget(pnl_game_info_r);

    // The timers run in the game's table clock; the window names them.
    TableClock &clock = ctx.core.game_handlers->clock();
    // These pointers name timers that the clock owns; the window only keeps a reference to them.
    round_timer = clock.round_timer;
    before_game_timer = clock.before_game_timer;
    auto_close_roulette_table_timer = clock.auto_close_timer;
    semaphore_flash_timer = clock.semaphore_flash_timer;
    last_landed_number_flash_timer = clock.last_landed_number_flash_timer;
    you_win_flash_timer = clock.you_win_flash_timer;

    GameState &g = ctx.core.game;
    connect(&g, &GameState::table_changed, this, &Tf_roulette::render);
    // A landed number that arrives while a finished game is shown is not marked; game_joined marks
    // it again later.
    connect(&g, &GameState::table_mark_landed, this, [this] {
        if (!finished_game_shown_)
            pnl_roulette_table->mark_landed_number(ctx_.core.game.last_landed_number);
    });
    connect(&clock, &TableClock::landed_frame_toggled, this, [this] {
        if (!finished_game_shown_)
            pnl_roulette_table->toggle_landed_frame();
    });
    // A table still open when the player's game is no longer theirs (the
    // next game was announced) keeps showing that game and follows no later
    // one, until the player joins again.
    connect(&g, &GameState::joined_room_changed, this, [this] {
        // Only a visible window freezes. A hidden one keeps following the model, so when it is
        // next shown it has the current game.
        if (!ctx_.core.game.has_joined() && isVisible())
            finished_game_shown_ = true;
    });
    // The window hides only if leave_table agrees; if the player declines the confirmation, the
    // table stays open even though its time ran out.
    connect(&clock, &TableClock::auto_close_expired, this, [this] {
        if (leave_table())
            hide();
    });
    connect(&g, &GameState::table_show_requested, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    // If a finished game was frozen, the window thaws it, renders at once and re-marks the last
    // landed number that was skipped while frozen. Whether or not it was frozen, it resets the
    // round's bet status and redraws the whole room panel.
    connect(&g, &GameState::game_joined, this, [this] {
        if (finished_game_shown_) {
            finished_game_shown_ = false;
            render();
            pnl_roulette_table->mark_landed_number(ctx_.core.game.last_landed_number);
        }
        page_game->reset_round_bets_status();
        pnl_game_info_r->render_all();
    });
    connect(&g, &GameState::after_game, this, [this] { pnl_roulette_table->hide_unchecked_bets(); });
    connect(&g, &GameState::rooms_changed, pnl_game_info_r, &TableRoomPanel::render_tickets);
    // Leaders and last-join updates for rooms other than the joined one are ignored.
    connect(&g, &GameState::leaders_changed, this, [this](int room) {
        if (room == ctx_.core.game.joined_room_index())
            pnl_game_info_r->render_leaders();
    });
    connect(&g, &GameState::last_join_changed, this, [this](int room) {
        if (room == ctx_.core.game.joined_room_index())
            pnl_game_info_r->render_last_join();
    });
    connect(&ctx.core.bets, &BetsState::changed, this, &Tf_roulette::render_balance);
    // Images are matched by file path. An empty path reloads nothing, but it is still passed on to
    // picture_arrived.
    connect(&ctx.core.avatars, &AvatarCache::avatar_stored, this, [this](const QString &player) {
        // A new picture of someone shown at the table replaces the old one at once.
        const QString file = ctx_.core.avatars.avatar_file(player);
        for (AvatarImage *img : findChildren<AvatarImage *>()) {
            if (!file.isEmpty() && img->file() == file)
                img->load_file(file);
        }
        // Places that showed a default picture for want of the file.
        pnl_game_info_r->picture_arrived(file);
    });
    // Without a main window there is no activate button to connect.
    if (Tf_main *main = ctx.windows.main) {
        connect(main->tbtn_activate_roulette_table, &QToolButton::clicked, this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
    }
    // Only AvatarImage children that exist at this point get popups, so this call has to come
    // after every panel is built.
    hook_avatar_popups();
    new FramePacer(this);
    // Bets revealed under the pointer go again when it rests on the figures.
    for (QWidget *w : std::initializer_list<QWidget *>{history, lbl_winning_status, lbl_winnings, lbl_balance, lbl_my_rank})
        w->installEventFilter(this);
    resize(1240, 760);
    // This first render lets the window show the current model before any change signal arrives.
    render();
    render_balance();
}

// Any Enter event on a watched widget hides the unchecked bets. The event is still handed to the
// base class, so the widget itself receives it as usual.
bool Tf_roulette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        pnl_roulette_table->hide_unchecked_bets();
    return QWidget::eventFilter(watched, event);
}

// The player is asked only while joined and while exit_without_confirmation is false. If the
// player declines, the function returns false and leaves the tool bar alone. If the player is not
// joined, no exit request is sent and it returns true.
bool Tf_roulette::leave_table()
{
    GameState &g = ctx_.core.game;
    if (g.has_joined()) {
        if (!g.exit_without_confirmation &&
            !ctx_.desktop.confirm(this, QStringLiteral("Are you sure you want to exit the game?")))
            return false;
        ctx_.core.game_handlers->request_exit();
    }
    // However the table goes, the tool bar is left as after an exit.
    if (Tf_main *main = ctx_.windows.main)
        main->set_tool_visible(main->tbtn_activate_roulette_table, false);
    return true;
}

void Tf_roulette::closeEvent(QCloseEvent *event)
{
    // Ignoring the close event keeps the window open when the player chooses to stay.
    if (leave_table())
        event->accept();
    else
        event->ignore();
}

// The button appears when the window is inactive and minimised, and disappears when it is active
// and not minimised. In the two mixed states the button keeps whatever visibility it had.
void Tf_roulette::follow_window_state()
{
    Tf_main *main = ctx_.windows.main;
    if (!main)
        return;
    if (!isActiveWindow() && isMinimized())
        main->set_tool_visible(main->tbtn_activate_roulette_table, true);
    else if (isActiveWindow() && !isMinimized())
        main->set_tool_visible(main->tbtn_activate_roulette_table, false);
}

void Tf_roulette::changeEvent(QEvent *event)
{
    // The base handler runs first, so the activation and window state are already updated when
    // follow_window_state reads them.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        follow_window_state();
}

// The popup position is computed as a worked example: with the neighbours panel's top at screen y
// 200 and a popup 120 high, the point passed is the board's horizontal centre and y 200 + 11 + 60
// = 271.
void Tf_roulette::hook_avatar_popups()
{
    for (AvatarImage *img : findChildren<AvatarImage *>()) {
        connect(img->shape(), &AvatarShape::pointer_entered, this, [this, img] {
            Tf_show_avatar *popup = ctx_.windows.show_avatar;
            if (!popup)
                return;
            // Just under the top of the neighbours' panel, centred over the board.
            const QWidget *neighbors = pnl_game_info_r->pnl_neighbors;
            const int top = neighbors->mapToGlobal(QPoint(0, 0)).y() + 11;
            const int x = pnl_roulette_table->mapToGlobal(pnl_roulette_table->rect().center()).x();
            popup->show_picture(img->picture(), QPoint(x, top + popup->height() / 2));
        });
        connect(img->shape(), &AvatarShape::pointer_left, this, [this] {
            // Leaving an image closes the popup, if the popup window exists.
            if (Tf_show_avatar *popup = ctx_.windows.show_avatar)
                popup->close();
        });
    }
}

} // namespace dk
