/*
 * Builds the lobby's rooms view: a headline, a left round panel (round, timer, number history) and
 * a RoomTabs holding one RoomTab per room plus an All Rooms tab with a Twin RoomInfoPanel per
 * room. GameState signals drive the render methods, which copy each RoomRecord into both the room
 * tab's panel and its twin. Log signals are passed on to the matching RoomTab. A join click opens
 * the shared entry confirmation dialog, and pending_join_ keeps the room until the dialog
 * finishes. Hovering over avatar images or player rows opens popups placed by popup_centre.
 */
#include "ui/game/rooms_view.h"
#include "ui/game/room_tabs.h"

#include "core/game/game_handlers.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/frame_pacer.h"
#include "ui/game/game_windows_link.h"
#include "ui/game/number_history.h"
#include "ui/game/room_info_panel.h"
#include "ui/game/room_tab.h"
#include "ui/game/show_avatar.h"
#include "ui/game/show_avatars.h"
#include "ui/session/main_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/status_panels.h"
#include "ui/windows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {

namespace {

// Bold and centred; an empty hint leaves the tooltip unset.
QLabel *round_label(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    if (!hint.isEmpty())
        l->setToolTip(hint);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

RoomsView::RoomsView(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("rooms_view"));
    GameState &g = ctx.core.game;

    pnl_game_info = new QLabel(this);
    pnl_game_info->setObjectName(QStringLiteral("pnl_game_info"));
    pnl_game_info->setAlignment(Qt::AlignCenter);
    pnl_game_info->setMinimumHeight(26);
    // Without auto-fill, the palette's Window colour would not be painted behind the text.
    pnl_game_info->setAutoFillBackground(true);
    {
        QPalette p = pnl_game_info->palette();
        p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
        p.setColor(QPalette::WindowText, QColor(0xff, 0xd7, 0x00));
        pnl_game_info->setPalette(p);
        QFont f = pnl_game_info->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        pnl_game_info->setFont(f);
    }

    pnl_left = new QWidget(this);
    pnl_left->setObjectName(QStringLiteral("pnl_left"));
    pnl_left->setFixedWidth(78);
    pnl_left->setAutoFillBackground(true);
    {
        QPalette p = pnl_left->palette();
        p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
        p.setColor(QPalette::WindowText, Qt::white);
        pnl_left->setPalette(p);
    }
    auto *left = new QVBoxLayout(pnl_left);
    left->setContentsMargins(2, 2, 2, 2);
    left->setSpacing(1);
    lbl_current_round_txt = round_label(QStringLiteral("lbl_current_round_txt"), QStringLiteral("Round"), {}, pnl_left);
    // Round and timer values start empty; render_lobby fills them.
    lbl_current_round = round_label(QStringLiteral("lbl_current_round"), {}, QStringLiteral("Current Round"), pnl_left);
    lbl_round_timer_txt = round_label(QStringLiteral("lbl_round_timer_txt"), QStringLiteral("Timer"), {}, pnl_left);
    lbl_round_timer = round_label(QStringLiteral("lbl_round_timer"), {}, {}, pnl_left);
    left->addWidget(lbl_current_round_txt);
    left->addWidget(lbl_current_round);
    left->addWidget(lbl_round_timer_txt);
    left->addWidget(lbl_round_timer);
    history = new NumberHistory(pnl_left);
    left->addWidget(history, 1);
    // Starts hidden; only apply_round_panel_rule shows it, on a tab change or a round_panel_check.
    pnl_left->hide();

    pgc_rooms = new RoomTabs(this);
    pgc_rooms->setObjectName(QStringLiteral("pgc_rooms"));
    // Tab index i is room i, which render_rooms and apply_round_panel_rule rely on when they pass
    // room numbers as tab indexes.
    for (int i = 0; i < kRoomCount; ++i) {
        tabs[std::size_t(i)] = new RoomTab(ctx, i, pgc_rooms);
        // The caption starts at zero players; render_rooms rewrites it with the room's shown
        // count.
        pgc_rooms->addTab(tabs[std::size_t(i)], room_info(i).tab_prefix.toString() + u'0');
        // i is captured by value, so each button joins its own room.
        connect(tabs[std::size_t(i)]->btn_join_game, &QPushButton::clicked, this, [this, i] { join_clicked(i); });
        hook_players_popups(tabs[std::size_t(i)]);
    }
    // The All Rooms tab comes after every room, at index kRoomCount, so it never matches a room
    // number.
    ts_all_rooms = new QWidget(pgc_rooms);
    ts_all_rooms->setObjectName(QStringLiteral("ts_all_rooms"));
    auto *row = new QHBoxLayout(ts_all_rooms);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (int i = 0; i < kRoomCount; ++i) {
        twins[std::size_t(i)] = new RoomInfoPanel(i, RoomInfoPanel::Variant::Twin, ts_all_rooms);
        row->addWidget(twins[std::size_t(i)]);
    }
    // The stretch keeps the twin panels packed to the left instead of spread across the tab.
    row->addStretch(1);
    pgc_rooms->addTab(ts_all_rooms, QStringLiteral("All Rooms"));
    // The view opens on All Rooms; the all_rooms_selected signal returns to it later.
    pgc_rooms->setCurrentWidget(ts_all_rooms);

    auto *body = new QHBoxLayout;
    body->addWidget(pnl_left);
    body->addWidget(pgc_rooms, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnl_game_info);
    layout->addLayout(body, 1);

    connect(pgc_rooms, &QTabWidget::currentChanged, this, &RoomsView::apply_round_panel_rule);
    connect(&g, &GameState::rooms_changed, this, &RoomsView::render_rooms);
    connect(&g, &GameState::leaders_changed, this, &RoomsView::render_leaders);
    connect(&g, &GameState::last_join_changed, this, &RoomsView::render_last_join);
    connect(&g, &GameState::lobby_changed, this, &RoomsView::render_lobby);
    connect(&g, &GameState::status_changed, this, &RoomsView::render_status);
    connect(&g, &GameState::round_panel_check, this, &RoomsView::apply_round_panel_rule);
    connect(&g, &GameState::all_rooms_selected, this, [this] { pgc_rooms->setCurrentWidget(ts_all_rooms); });
    // One list per room arrives with each broadcast; an empty list does nothing in append_log.
    connect(&g.logs, &RoomLogs::appended, this, [this](const std::array<QStringList, kRoomCount> &texts) {
        for (int i = 0; i < kRoomCount; ++i)
            tabs[std::size_t(i)]->append_log(texts[std::size_t(i)]);
    });
    connect(&g.logs, &RoomLogs::cleared, this, [this](int room) { tabs[std::size_t(room)]->clear_log(); });
    connect(&g.logs, &RoomLogs::scroll_requested, this, [this] {
        for (RoomTab *t : tabs)
            t->scroll_log_to_end();
    });
    connect(&ctx.core.avatars, &AvatarCache::avatar_stored, this, [this](const QString &player) {
        // A new picture of someone shown here replaces the old one at once.
        const QString file = ctx_.core.avatars.avatar_file(player);
        // The cached picture of that file is dropped so the reload reads the new one.
        pictures_.forget(file);
        for (AvatarImage *img : findChildren<AvatarImage *>()) {
            // An empty file name would match every image that has no file, so it reloads nothing.
            if (!file.isEmpty() && img->file() == file)
                img->load_file(file);
        }
        // Places that showed a default picture for want of the file.
        for (int room = 0; room < kRoomCount; ++room) {
            tabs[std::size_t(room)]->info->forget_places();
            twins[std::size_t(room)]->forget_places();
            // Rendered at once, so a place that showed the default picture gets the new one
            // without waiting for the next leaders or last-join signal.
            render_leaders(room);
            render_last_join(room);
        }
    });

    // Only AvatarImages that exist at this point are found, so an image created later gets no
    // popup.
    hook_avatar_popups();
    new FramePacer(window());
    link_ = new GameWindowsLink(ctx, this);
    render_rooms();
    render_lobby();
}

// Walks up from w through its parents; the first room tab or twin panel met gives the room. A
// widget outside all of them gives -1, which popup_centre treats as the window's centre.
int RoomsView::room_of(const QWidget *w) const
{
    for (; w; w = w->parentWidget()) {
        for (int i = 0; i < kRoomCount; ++i) {
            if (w == tabs[std::size_t(i)] || w == twins[std::size_t(i)])
                return i;
        }
    }
    return -1;
}

void RoomsView::render_rooms()
{
    const GameState &g = ctx_.core.game;
    for (int i = 0; i < kRoomCount; ++i) {
        const RoomRecord &r = g.room(i);
        RoomTab *tab = tabs[std::size_t(i)];
        RoomInfoPanel *twin = twins[std::size_t(i)];
        // Even unchanged, it lays the tab widget out and repaints all of it.
        if (pgc_rooms->isTabVisible(i) != r.tab_visible)
            pgc_rooms->setTabVisible(i, r.tab_visible);
        // A new caption lays the whole tab bar out again.
        const QString caption = room_info(i).tab_prefix.toString() + QString::number(r.shown_players);
        // Compared first because a new caption lays out the whole bar again.
        if (pgc_rooms->tabText(i) != caption)
            pgc_rooms->setTabText(i, caption);
        tab->lbl_players->setText(QStringLiteral("Players: ") + QString::number(r.shown_players));
        tab->info->render_tickets(r);
        twin->render_tickets(r);
        // The room tab and its twin follow separate page fields, so the two may show different
        // pages.
        tab->info->set_page(r.page);
        twin->set_page(r.twin_page);
        twin->setVisible(r.twin_visible);
        tab->pnl_players_balance->setVisible(r.players_panel_visible);
        tab->btn_join_game->setVisible(r.join_visible);
        tab->lbl_game_info->setText(r.game_info_text);
    }
}

void RoomsView::render_leaders(int room)
{
    // Room indexes come from signals; one out of range is ignored rather than used to index the
    // arrays.
    if (room < 0 || room >= kRoomCount)
        return;
    const RoomRecord &r = ctx_.core.game.room(room);
    // Both copies share pictures_, so a picture file is loaded once for both.
    tabs[std::size_t(room)]->info->render_leaders(r, ctx_.core.avatars, pictures_);
    twins[std::size_t(room)]->render_leaders(r, ctx_.core.avatars, pictures_);
}

void RoomsView::render_last_join(int room)
{
    if (room < 0 || room >= kRoomCount)
        return;
    const LeaderSlot &place = ctx_.core.game.room(room).last_join;
    tabs[std::size_t(room)]->info->render_last_join(place, ctx_.core.avatars, pictures_);
    twins[std::size_t(room)]->render_last_join(place, ctx_.core.avatars, pictures_);
}

void RoomsView::render_lobby()
{
    const GameState &g = ctx_.core.game;
    pnl_game_info->setText(g.headline);
    lbl_current_round->setText(g.round_label_text);
    lbl_round_timer->setText(g.round_timer_text);
    // Any colour other than Lime or Red shows white.
    QColor colour = Qt::white;
    if (g.round_label_colour == RoundLabelColour::Lime)
        colour = QColor(0, 0xff, 0);
    else if (g.round_label_colour == RoundLabelColour::Red)
        colour = QColor(0xff, 0, 0);
    // The captions take the same colour as the values, so the whole panel changes colour together.
    for (QLabel *l : {lbl_current_round, lbl_current_round_txt, lbl_round_timer, lbl_round_timer_txt}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
    history->render(g.landed_history, g.landed_display);
}

void RoomsView::render_status(int panel)
{
    // Nothing is shown while there is no main window.
    if (Tf_main *main = ctx_.windows.main)
        main->sb_main->set_panel(panel, ctx_.core.game.status_texts[std::size_t(panel)]);
}

void RoomsView::apply_round_panel_rule()
{
    const GameState &g = ctx_.core.game;
    // At All Rooms (index kRoomCount) the else branch decides: the panel shows if any room is in
    // state "1". At a room's tab, only that room's running state counts.
    const int current = pgc_rooms->currentIndex();
    bool visible = false;
    if (current >= 0 && current < kRoomCount)
        visible = g.room(current).is_running();
    else
        visible = g.any_room_in(u"1");
    pnl_left->setVisible(visible);
}

void RoomsView::join_clicked(int room)
{
    Tf_game_entry_confirmation *dialog = ctx_.windows.game_entry_confirmation;
    // A click while the dialog is open is ignored, so pending_join_ keeps the first room.
    if (!dialog || dialog->isVisible())
        return;
    // The dialog is shared and reused; a second connection would run join_dialog_finished twice on
    // each close.
    if (!join_dialog_connected_) {
        connect(dialog, &QDialog::finished, this, &RoomsView::join_dialog_finished);
        join_dialog_connected_ = true;
    }
    pending_join_ = room;
    // open() returns at once; the answer comes through finished.
    dialog->open();
}

void RoomsView::join_dialog_finished(int result)
{
    const int room = pending_join_;
    // Cleared before the checks, so a later finished signal without a click stops at room < 0.
    pending_join_ = -1;
    if (room < 0 || result != QDialog::Accepted)
        return;
    GameHandlers &handlers = *ctx_.core.game_handlers;
    // Lines kept arriving while the dialog was open: decide on the room's
    // state and the funds as they are now.
    if (!handlers.room_open_for_joining(room))
        return;
    if (!handlers.has_funds_for(room)) {
        ctx_.desktop.inform(window(), QStringLiteral("Your Cashier is Empty or there are Not Enough Funds to Join The Game."));
        return;
    }
    handlers.request_join(room);
}

QPoint RoomsView::popup_centre(int room) const
{
    const QWidget *main = window();
    const QRect frame = main->frameGeometry();
    int x = frame.center().x();
    // The y coordinate is always the window frame's centre. For a room, x is the centre of its log
    // panel; when that panel is hidden, x is estimated. For example, with the left panel shown
    // (78) and an info panel 300 wide, x is the client origin + 78 + 300 + 170. With room -1, x is
    // the frame's centre.
    if (room >= 0) {
        const QWidget *log = tabs[std::size_t(room)]->pnl_game_log;
        if (log->isVisible())
            x = log->mapToGlobal(log->rect().center()).x();
        else
            x = main->mapToGlobal(QPoint(0, 0)).x() + (pnl_left->isVisible() ? pnl_left->width() : 0) +
                tabs[std::size_t(room)]->info->width() + 20 + 150;
    }
    return {x, frame.center().y()};
}

void RoomsView::hook_avatar_popups()
{
    for (AvatarImage *img : findChildren<AvatarImage *>()) {
        // The popup is centred for the room that holds the image, found by room_of.
        connect(img->shape(), &AvatarShape::pointer_entered, this, [this, img] {
            if (Tf_show_avatar *popup = ctx_.windows.show_avatar)
                popup->show_picture(img->picture(), popup_centre(room_of(img)));
        });
        connect(img->shape(), &AvatarShape::pointer_left, this, [this] {
            if (Tf_show_avatar *popup = ctx_.windows.show_avatar)
                popup->close();
        });
    }
}

void RoomsView::hook_players_popups(RoomTab *tab)
{
    QListView *list = tab->lb_players_balance;
    const int room = tab->room();
    // entered is emitted only under mouse tracking, which RoomTab turns on for this list. The
    // row's UserRole holds the player's name.
    connect(list, &QListView::entered, this, [this, room](const QModelIndex &index) {
        Tf_show_avatars *popup = ctx_.windows.show_avatars;
        if (!popup)
            return;
        // The entry's name as listed (a name may itself hold a "-").
        popup->show_player(index.data(Qt::UserRole).toString(), popup_centre(room));
    });
    // The pointer over the list's empty area closes the popup.
    connect(list, &QListView::viewportEntered, this, [this] {
        if (Tf_show_avatars *popup = ctx_.windows.show_avatars)
            popup->close();
    });
    // Leaving the list emits neither entered nor viewportEntered, so the viewport's Leave event is
    // caught in eventFilter.
    list->viewport()->installEventFilter(this);
}

bool RoomsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        if (Tf_show_avatars *popup = ctx_.windows.show_avatars)
            popup->close();
    }
    // Returns the base result, so the Leave event still reaches the viewport.
    return QWidget::eventFilter(watched, event);
}

} // namespace dk
