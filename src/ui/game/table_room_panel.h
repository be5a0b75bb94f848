#pragma once

#include "ui/game/picture_cache.h"
#include "ui/game/place_view.h"
#include "ui/ui_context.h"

#include <QWidget>

class QLabel;

namespace dk {

class AvatarImage;
class RoomInfoPanel;

// The joined room's panel at the table (pnl_game_info_r): the room's
// information copied from the lobby, the server clock, the neighbours just
// above and below the player, and the player with the lover.
class TableRoomPanel : public QWidget {
    Q_OBJECT
public:
    TableRoomPanel(UiContext &ctx, QWidget *parent = nullptr);

    // Everything of the joined room, as after a join.
    void render_all();
    void render_tickets();
    void render_leaders();
    void render_last_join();
    void render_model();
    void render_my_balance();
    void render_my_lover();
    // A player's picture file was written anew: every place shows anew.
    void picture_arrived(const QString &file);

    RoomInfoPanel *info = nullptr;
    QLabel *lbl_server_time_r = nullptr;
    QLabel *lbl_start_game_r = nullptr;
    QWidget *pnl_neighbors = nullptr;
    PlaceView top_neighbor;
    PlaceView bottom_neighbor;
    QLabel *lbl_my_balance_r = nullptr;
    QLabel *lbl_my_lover_r = nullptr;
    AvatarImage *img_my_avatar_r = nullptr;
    AvatarImage *img_my_lover_avatar_r = nullptr;

private:
    PlaceView make_neighbor(const QString &which, QWidget *parent);

    UiContext &ctx_;
    PictureCache pictures_;
};

} // namespace dk
