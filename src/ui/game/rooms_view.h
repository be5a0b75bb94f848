#pragma once

#include "ui/game/picture_cache.h"
#include "ui/ui_context.h"

#include <QWidget>

#include <array>

class QLabel;
class QTabWidget;

namespace dk {

class AvatarImage;
class GameWindowsLink;
class NumberHistory;
class RoomInfoPanel;
class RoomTab;

// The rooms of the lobby: the headline, a tab per room and the All Rooms
// tab, and the round panel with the landed-number history. Renders the game
// state as the handlers change it; the join buttons start the join.
class RoomsView : public QWidget {
    Q_OBJECT
public:
    explicit RoomsView(UiContext &ctx, QWidget *parent = nullptr);

    QLabel *pnl_game_info = nullptr;
    QTabWidget *pgc_rooms = nullptr;
    QWidget *pnl_left = nullptr;
    QLabel *lbl_current_round_txt = nullptr;
    QLabel *lbl_current_round = nullptr;
    QLabel *lbl_round_timer_txt = nullptr;
    QLabel *lbl_round_timer = nullptr;
    NumberHistory *history = nullptr;
    std::array<RoomTab *, 5> tabs{};
    QWidget *ts_all_rooms = nullptr;
    std::array<RoomInfoPanel *, 5> twins{};

    // The round panel shows while the selected room runs (All Rooms: any).
    void apply_round_panel_rule();
    // The join button's click, after the confirmation dialog.
    void join_clicked(int room);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render_rooms();
    void render_leaders(int room);
    void render_last_join(int room);
    void render_lobby();
    void render_status(int panel);
    void join_dialog_finished(int result);
    void hook_avatar_popups();
    void hook_players_popups(RoomTab *tab);
    QPoint popup_centre(int room) const;
    int room_of(const QWidget *w) const;

    UiContext &ctx_;
    GameWindowsLink *link_ = nullptr;
    PictureCache pictures_;
    int pending_join_ = -1;
    bool join_dialog_connected_ = false;
};

} // namespace dk
