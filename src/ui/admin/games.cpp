/*
 * Shows the games of one picked day. The date editor and Search button ask GamesHistory for that
 * day's games, which the table lists through the history's grid model. Selecting a row fills the
 * four history room panels with each room's result page, keeper and dasher places, and pictures.
 * Search is enabled only when no round is open and no request is waiting, and Verify only while a
 * game is selected. Verify passes the selected game's game_id, k1, k2, xrandseed and round count
 * to the admin handlers and shows the result in the game verification window.
 */
#include "ui/admin/games.h"

#include "core/account/avatar_cache.h"
#include "core/admin/admin_handlers.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/game/place_view.h"
#include "ui/game/room_info_panel.h"
#include "ui/rng/game_verification_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/named_label.h"
#include "ui/widgets/status_panels.h"
#include "ui/windows.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace dk {

namespace {

// Default caption; it is also the table's accessible name and the title restored when a search
// finds nothing.
const QString kCaption = QStringLiteral("Games By Date");

// A keeper place of a finished game, as the history sent it.
void show_place(const PlaceView &place, const KeeperResult &k, const AvatarCache &avatars)
{
    if (!k.player.isEmpty() && !is_empty_marker(k.player)) {
        place.balance->setText(k.player + QStringLiteral(" - ") + k.balance);
        show_picture(place.player_avatar, avatars.player_picture(k.player));
    } else {
        place.balance->setText(QStringLiteral("-"));
        show_picture(place.player_avatar, avatars.default_picture(u"dnpa.jpg"));
    }
    if (!k.lover.isEmpty() && !is_empty_marker(k.lover)) {
        place.lover->setText(k.lover);
        show_picture(place.lover_avatar, avatars.lover_picture(k.lover));
    } else {
        place.lover->setText(QStringLiteral("-"));
        show_picture(place.lover_avatar, avatars.default_picture(u"dnla.jpg"));
    }
}

} // namespace

Tf_games::Tf_games(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_games"));
    setWindowTitle(kCaption);
    GamesHistory &history = ctx.core.admin_handlers->games;

    lbl_games_by_date = named_label(QStringLiteral("lbl_games_by_date"), QStringLiteral("Games By Date:"), this);
    // The picker starts on today; showEvent caps it at the current day when no games are loaded.
    dtpk_games_date = new QDateEdit(QDate::currentDate(), this);
    dtpk_games_date->setObjectName(QStringLiteral("dtpk_games_date"));
    dtpk_games_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpk_games_date->setCalendarPopup(true);
    // The picker takes the label's text as its accessible name, and the label is its buddy.
    dtpk_games_date->setAccessibleName(lbl_games_by_date->text());
    lbl_games_by_date->setBuddy(dtpk_games_date);
    btn_search_games = new QPushButton(QStringLiteral("Search"), this);
    btn_search_games->setObjectName(QStringLiteral("btn_search_games"));
    btn_search_games->setToolTip(QStringLiteral("Search - Disabled on Round Start - Enabled on Round Stop"));
    btn_verify_game = new QPushButton(QStringLiteral("Verify"), this);
    btn_verify_game->setObjectName(QStringLiteral("btn_verify_game"));
    btn_verify_game->setToolTip(
        QStringLiteral("Regenerate the selected game's numbers and compare them with the rounds this client saw"));
    // update_buttons enables Verify once a game is selected.
    btn_verify_game->setEnabled(false);
    auto *search_row = new QHBoxLayout;
    search_row->addWidget(lbl_games_by_date);
    search_row->addWidget(dtpk_games_date);
    search_row->addWidget(btn_search_games);
    search_row->addStretch(1);
    search_row->addWidget(btn_verify_game);

    dbg_games = new QTableView(this);
    dbg_games->setObjectName(QStringLiteral("dbg_games"));
    dbg_games->setAccessibleName(kCaption);
    // Row n of the table is game n of the history, which current_game relies on.
    dbg_games->setModel(&history.grid);
    dbg_games->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_games->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg_games->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_games->verticalHeader()->hide();
    dbg_games->horizontalHeader()->setStretchLastSection(true);
    dbg_games->setColumnWidth(0, 44);
    dbg_games->setFixedWidth(170);
    // Moving the current row reloads the room panels; games_changed sets row 0 as current to
    // trigger this.
    connect(dbg_games->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Tf_games::show_current_game);

    auto *body = new QHBoxLayout;
    body->addWidget(dbg_games);
    // One history panel per room, each starting on the no-game page.
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        rooms[i] = new RoomInfoPanel(kHistoryRooms[i], RoomInfoPanel::Variant::History, this);
        rooms[i]->set_page(kPageNoGame);
        body->addWidget(rooms[i]);
    }

    sb_games = new StatusPanels(QStringLiteral("sb_games"), {QStringLiteral("Games: -")}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(search_row);
    layout->addLayout(body, 1);
    layout->addWidget(sb_games);
    resize(sizeHint().width(), 400);

    connect(btn_search_games, &QPushButton::clicked, this, &Tf_games::search_clicked);
    connect(btn_verify_game, &QPushButton::clicked, this, &Tf_games::verify_clicked);
    connect(&history, &GamesHistory::waiting_changed, this, &Tf_games::update_buttons);
    connect(&history, &GamesHistory::games_changed, this, &Tf_games::games_changed);
    // A picture that arrives after the game was shown replaces its default;
    // the caption and the pages stay as they are (a round may have taken the
    // caption since).
    connect(&ctx.core.avatars, &AvatarCache::avatar_stored, this, [this] {
        if (const GameRecord *game = current_game())
            show_places(*game);
    });
}

// Maps the table's current row to the history record of the same index; with no current index it
// returns null without asking the history.
const GameRecord *Tf_games::current_game() const
{
    const QModelIndex current = dbg_games->currentIndex();
    return current.isValid() ? ctx_.core.admin_handlers->games.game(current.row()) : nullptr;
}

void Tf_games::showEvent(QShowEvent *event)
{
    // A restore from the task bar keeps the picked day and the caption.
    if (!event->spontaneous() && ctx_.core.admin_handlers->games.games().isEmpty()) {
        // Only an opening by the program with no games loaded resets the title, the count panel
        // and the date, which is capped at today and set to it.
        setWindowTitle(QStringLiteral("GAMES BY DATE"));
        sb_games->set_panel(0, QStringLiteral("Games: -"));
        const QDate today = QDate::currentDate();
        dtpk_games_date->setMaximumDate(today);
        dtpk_games_date->setDate(today);
    }
    QWidget::showEvent(event);
}

void Tf_games::set_search_enabled(bool enabled)
{
    // round_open_ is the inverse of enabled; with enabled false during a round, Search stays
    // disabled even after a pending request ends.
    round_open_ = !enabled;
    setWindowTitle(enabled ? kCaption
                           : QStringLiteral("Games By Date | Search functionality will become available once optimal "
                                            "server conditions are detected."));
    update_buttons();
}

void Tf_games::update_buttons()
{
    // Search needs both no open round and no waiting request, so either state alone disables it.
    btn_search_games->setEnabled(!round_open_ && !ctx_.core.admin_handlers->games.waiting());
    btn_verify_game->setEnabled(current_game() != nullptr);
}

void Tf_games::search_clicked()
{
    ctx_.core.admin_handlers->games.request(dtpk_games_date->date());
}

void Tf_games::verify_clicked()
{
    const GameRecord *game = current_game();
    // Nothing happens without a selected game or when no verification window exists.
    if (!game || !ctx_.windows.game_verification)
        return;
    // The round count is stored as text; QString::toInt gives 0 if it is not a number.
    const GameVerification result = ctx_.core.admin_handlers->verify(game->game_id, game->k1, game->k2,
                                                                      game->xrandseed, game->rounds.toInt());
    ctx_.windows.game_verification->show_result(result);
}

void Tf_games::games_changed()
{
    const GamesHistory &history = ctx_.core.admin_handlers->games;
    // The count panel always takes the history's status text; an empty result resets the caption
    // and every room page, otherwise making row 0 current lets show_current_game fill the panels.
    sb_games->set_panel(0, history.status_text());
    if (history.games().isEmpty()) {
        setWindowTitle(kCaption);
        for (RoomInfoPanel *room : rooms)
            room->set_page(kPageNoGame);
    } else {
        dbg_games->setCurrentIndex(history.grid.index(0, 0));
    }
    update_buttons();
}

void Tf_games::show_current_game()
{
    const GameRecord *game = current_game();
    // Buttons are updated before the null check, so Verify is disabled as soon as the selection is
    // gone.
    update_buttons();
    if (!game)
        return;
    setWindowTitle(game_caption(*game));
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        // A room whose result page is empty keeps the page it already shows.
        if (const QString page = result_page(game->rooms[i]); !page.isEmpty())
            rooms[i]->set_page(page);
    }
    show_places(*game);
}

void Tf_games::show_places(const GameRecord &game)
{
    const AvatarCache &avatars = ctx_.core.avatars;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        RoomInfoPanel *panel = rooms[i];
        const RoomResult &result = game.rooms[i];
        // Each room has three keeper places, labelled with their winnings, e.g. "Keeper 2: 40
        // tokens".
        for (std::size_t k = 0; k < 3; ++k) {
            const KeeperResult &keeper = result.keepers[k];
            show_place(panel->keepers[k], keeper, avatars);
            panel->keepers[k].winnings->setText(QStringLiteral("Keeper %1: ").arg(k + 1) + keeper.winnings +
                                                 QStringLiteral(" tokens"));
        }
        // The Dasher page shows keeper 1, who took the whole pool.
        show_place(panel->dasher, result.keepers[0], avatars);
        panel->dasher.winnings->setText(QStringLiteral("Dasher: ") + result.dasher_winnings +
                                        QStringLiteral(" tokens"));
    }
}

} // namespace dk
