#pragma once

#include "ui/ui_context.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace dk {

class RoomInfoPanel;

// One room's tab of the lobby (ts_room_rX): its game-information panel, its
// players with the join button, and its game log.
class RoomTab : public QWidget {
    Q_OBJECT
public:
    RoomTab(UiContext &ctx, int room, QWidget *parent = nullptr);

    int room() const { return room_; }
    // Appends one broadcast's log texts at once (one repaint).
    void append_log(const QStringList &texts);
    void scroll_log_to_end();

    RoomInfoPanel *info = nullptr;
    QWidget *pnl_players_balance = nullptr;
    QPushButton *btn_join_game = nullptr;
    QLabel *lbl_players = nullptr;
    QListView *lb_players_balance = nullptr;
    QWidget *pnl_game_log = nullptr;
    QLabel *lbl_game_info = nullptr;
    // Offered once the game of the log has ended and published its numbers.
    QPushButton *btn_verify_game = nullptr;
    QPlainTextEdit *game_log = nullptr;

private:
    int room_;
    QString finished_game_id_;
};

} // namespace dk
