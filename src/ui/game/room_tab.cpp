#include "ui/game/room_tab.h"

#include "core/admin/admin_handlers.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/game/room_info_panel.h"
#include "ui/rng/game_verification_window.h"
#include "ui/windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dk {

RoomTab::RoomTab(UiContext &ctx, int room, QWidget *parent)
    : QWidget(parent)
    , room_(room)
{
    const QString code = room_info(room).code.toString();
    setObjectName(QStringLiteral("ts_room_") + code);

    info = new RoomInfoPanel(room, RoomInfoPanel::Variant::Room, this);

    pnl_players_balance = new QWidget(this);
    pnl_players_balance->setObjectName(QStringLiteral("pnl_players_balance_") + code);
    pnl_players_balance->setFixedWidth(190);
    auto *players = new QVBoxLayout(pnl_players_balance);
    players->setContentsMargins(0, 0, 0, 0);
    btn_join_game = new QPushButton(QStringLiteral("Join Game"), pnl_players_balance);
    btn_join_game->setObjectName(QStringLiteral("btn_join_game_") + code);
    lbl_players = new QLabel(QStringLiteral("Players: 0"), pnl_players_balance);
    lbl_players->setObjectName(QStringLiteral("lbl_players_") + code);
    lb_players_balance = new QListView(pnl_players_balance);
    lb_players_balance->setObjectName(QStringLiteral("lb_players_balance_") + code);
    lb_players_balance->setUniformItemSizes(true);
    lb_players_balance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lb_players_balance->setMouseTracking(true);
    lb_players_balance->setModel(ctx.core.game.room(room).players);
    players->addWidget(btn_join_game);
    players->addWidget(lbl_players);
    players->addWidget(lb_players_balance, 1);

    pnl_game_log = new QWidget(this);
    pnl_game_log->setObjectName(QStringLiteral("pnl_game_log_") + code);
    auto *log = new QVBoxLayout(pnl_game_log);
    log->setContentsMargins(0, 0, 0, 0);
    lbl_game_info = new QLabel(QStringLiteral(" Start: 2000 | End: 5000 | Rounds: 300"), pnl_game_log);
    lbl_game_info->setObjectName(QStringLiteral("lbl_game_info_") + code);
    game_log = new QPlainTextEdit(pnl_game_log);
    game_log->setObjectName(QStringLiteral("game_log_") + code);
    game_log->setReadOnly(true);
    // Long lines wrap: a log scrolled sideways would hide where each starts.
    game_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(9);
    game_log->setFont(mono);
    btn_verify_game = new QPushButton(QStringLiteral("Verify"), pnl_game_log);
    btn_verify_game->setObjectName(QStringLiteral("btn_verify_game_") + code);
    btn_verify_game->setToolTip(
        QStringLiteral("Regenerate this game's numbers and compare them with the rounds this client saw"));
    btn_verify_game->hide();
    auto *header = new QHBoxLayout;
    header->addWidget(lbl_game_info, 1);
    header->addWidget(btn_verify_game);
    log->addLayout(header);
    log->addWidget(game_log, 1);
    GameState &g = ctx.core.game;
    connect(&g, &GameState::after_game, btn_verify_game, [this, &g] {
        if (g.room(room_).room_state != u"2")
            return;
        finished_game_id_ = g.game_id;
        btn_verify_game->show();
    });
    connect(&g, &GameState::before_game, btn_verify_game, [this] { btn_verify_game->hide(); });
    connect(btn_verify_game, &QPushButton::clicked, this, [this, &ctx] {
        if (ctx.windows.game_verification)
            ctx.windows.game_verification->show_result(ctx.core.admin_handlers->verify_watched(finished_game_id_));
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(info);
    row->addWidget(pnl_players_balance);
    row->addWidget(pnl_game_log, 1);
}

void RoomTab::append_log(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    QString all = texts.join(u'\n');
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    game_log->appendPlainText(all);
}

void RoomTab::scroll_log_to_end()
{
    QScrollBar *bar = game_log->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace dk
