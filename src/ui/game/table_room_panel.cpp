/*
 * Builds the joined room's panel at the table around a table variant of the room information
 * panel, adding to its column a server clock, the top and bottom neighbour rows and the player's
 * own avatars, balance and lover. Each render method reads the client core's game, session or bets
 * state and rewrites only its part of the panel. Lover, login and bets signals keep the player's
 * lines current by themselves; render_all and picture_arrived are driven from outside.
 */
#include "ui/game/table_room_panel.h"

#include "core/game/game_state.h"
#include "core/net/wire_text.h"
#include "core/session/client_core.h"
#include "ui/game/room_info_panel.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/named_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk {

namespace {

// Makes a label in its default font made bold, used for the section headings.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TableRoomPanel::TableRoomPanel(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("pnl_table_room"));
    info = new RoomInfoPanel(R0, RoomInfoPanel::Variant::Table, this);
    info->setFixedWidth(230);

    // Under the room's name: the server clock and the game's start.
    lbl_server_time_r = named_label(QStringLiteral("lbl_server_time_r"), QStringLiteral("00:00:00"), info);
    lbl_start_game_r = named_label(QStringLiteral("lbl_start_game_r"), QString(), info);
    auto *clock = new QGridLayout;
    clock->addWidget(new QLabel(QStringLiteral("Server:"), info), 0, 0);
    clock->addWidget(lbl_server_time_r, 0, 1);
    clock->addWidget(new QLabel(QStringLiteral("Start:"), info), 1, 0);
    clock->addWidget(lbl_start_game_r, 1, 1);
    // Inserted at index 1, so the clock sits second in the column rather than at its end.
    info->column()->insertLayout(1, clock);

    pnl_neighbors = new QWidget(info);
    pnl_neighbors->setObjectName(QStringLiteral("pnl_neighbors_r"));
    auto *n = new QVBoxLayout(pnl_neighbors);
    n->setContentsMargins(0, 0, 0, 0);
    n->setSpacing(1);
    n->addWidget(caption(QStringLiteral("Top Neighbor"), pnl_neighbors));
    // make_neighbor appends each row to the layout of pnl_neighbors, so each caption must be added
    // before its row to stay above it.
    top_neighbor = make_neighbor(QStringLiteral("top"), pnl_neighbors);
    n->addWidget(caption(QStringLiteral("Bottom Neighbor"), pnl_neighbors));
    bottom_neighbor = make_neighbor(QStringLiteral("bottom"), pnl_neighbors);
    info->column()->addWidget(pnl_neighbors);

    auto *mine = new QGridLayout;
    img_my_avatar_r = new AvatarImage(QStringLiteral("img_my_avatar_r"), info);
    img_my_lover_avatar_r = new AvatarImage(QStringLiteral("img_my_lover_avatar_r"), info);
    for (AvatarImage *img : {img_my_avatar_r, img_my_lover_avatar_r})
        img->setFixedSize(56, 56);
    // No render method in this class sets these two pictures; they are handed to the core to
    // follow.
    img_my_avatar_r->follow_own_avatar(ctx.core);
    img_my_lover_avatar_r->follow_own_lover(ctx.core);
    lbl_my_balance_r = named_label(QStringLiteral("lbl_my_balance_r"), QString(), info);
    lbl_my_lover_r = named_label(QStringLiteral("lbl_my_lover_r"), QStringLiteral("-"), info);
    mine->addWidget(caption(QStringLiteral("Me"), info), 0, 0, 1, 2);
    mine->addWidget(img_my_avatar_r, 1, 0);
    mine->addWidget(img_my_lover_avatar_r, 1, 1);
    mine->addWidget(lbl_my_balance_r, 2, 0, 1, 2);
    mine->addWidget(lbl_my_lover_r, 3, 0, 1, 2);
    info->column()->addLayout(mine);
    // The room's pages keep their height; the free space goes to the bottom.
    info->column()->setStretchFactor(info->ntbk_game_info, 0);
    info->column()->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(info);

    // A lover change or a completed login relabels the lover, and any change of bets refreshes the
    // balance, without waiting for render_all.
    connect(&ctx.core.session, &SessionState::lover_changed, this, &TableRoomPanel::render_my_lover);
    connect(&ctx.core.session, &SessionState::login_completed, this, &TableRoomPanel::render_my_lover);
    connect(&ctx.core.bets, &BetsState::changed, this, &TableRoomPanel::render_my_balance);
}

// Builds one neighbour row: two 36-pixel avatars spanning both grid rows, then the balance above
// the lover in the stretching third column. The parent must already hold a QVBoxLayout, as the
// cast result is used directly.
PlaceView TableRoomPanel::make_neighbor(const QString &which, QWidget *parent)
{
    PlaceView v;
    v.player_avatar = new AvatarImage(QStringLiteral("img_%1_neighbor_player_avatar_r").arg(which), parent);
    v.lover_avatar = new AvatarImage(QStringLiteral("img_%1_neighbor_lover_avatar_r").arg(which), parent);
    v.balance = named_label(QStringLiteral("lbl_%1_neighbor_balance_r").arg(which), QStringLiteral("-"), parent);
    v.lover = named_label(QStringLiteral("lbl_%1_neighbor_lover_r").arg(which), QStringLiteral("-"), parent);
    auto *row = new QGridLayout;
    row->setHorizontalSpacing(3);
    v.player_avatar->setFixedSize(36, 36);
    v.lover_avatar->setFixedSize(36, 36);
    row->addWidget(v.player_avatar, 0, 0, 2, 1);
    row->addWidget(v.lover_avatar, 0, 1, 2, 1);
    row->addWidget(v.balance, 0, 2);
    row->addWidget(v.lover, 1, 2);
    row->setColumnStretch(2, 1);
    qobject_cast<QVBoxLayout *>(parent->layout())->addLayout(row);
    return v;
}

// Drops the file from this panel's picture cache and makes every place view forget what it showed,
// then renders the leaders, the last join and the model again so each place loads its picture
// anew.
void TableRoomPanel::picture_arrived(const QString &file)
{
    pictures_.forget(file);
    info->forget_places();
    top_neighbor.forget();
    bottom_neighbor.forget();
    render_leaders();
    render_last_join();
    render_model();
}

void TableRoomPanel::render_all()
{
    // A negative index leaves the panel on the room it already shows.
    const int room = ctx_.core.game.joined_room_index();
    if (room >= 0)
        info->set_room(room);
    render_tickets();
    render_leaders();
    render_last_join();
    render_model();
    render_my_balance();
    render_my_lover();
}

void TableRoomPanel::render_tickets()
{
    // When joined_record() gives null, the tickets shown stay as they were; the leaders and the
    // last join below behave the same way.
    if (const RoomRecord *r = ctx_.core.game.joined_record())
        info->render_tickets(*r);
}

void TableRoomPanel::render_leaders()
{
    if (const RoomRecord *r = ctx_.core.game.joined_record())
        info->render_leaders(*r, ctx_.core.avatars, pictures_);
}

void TableRoomPanel::render_last_join()
{
    if (const RoomRecord *r = ctx_.core.game.joined_record())
        info->render_last_join(r->last_join, ctx_.core.avatars, pictures_);
}

void TableRoomPanel::render_model()
{
    const TableModel &t = ctx_.core.game.table;
    // An empty room name keeps the label's current text, while the clock and start texts are
    // overwritten even when empty.
    if (!t.room_name.isEmpty())
        info->lbl_room_name->setText(t.room_name);
    lbl_server_time_r->setText(t.server_time);
    lbl_start_game_r->setText(t.start_game);
    info->set_page(t.game_info_page);
    top_neighbor.render(t.top_neighbor, ctx_.core.avatars, pictures_);
    bottom_neighbor.render(t.bottom_neighbor, ctx_.core.avatars, pictures_);
}

void TableRoomPanel::render_my_balance()
{
    // Reads as the player's name, a dash and the available balance, for instance "name - 250".
    lbl_my_balance_r->setText(ctx_.core.session.my_player_name + QStringLiteral(" - ") +
                              QString::number(ctx_.core.bets.available_balance));
}

void TableRoomPanel::render_my_lover()
{
    const QString &lover = ctx_.core.session.my_lover;
    // An empty lover and the wire's empty marker both show as "-".
    lbl_my_lover_r->setText(lover.isEmpty() || is_empty_marker(lover) ? QStringLiteral("-") : lover);
}

} // namespace dk
