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
    // Appends one broadcast's log texts at once (one repaint). While the
    // lobby shows another tab, a long batch waits and goes in when this tab
    // comes to the front, a slice per turn of the event loop.
    void append_log(const QStringList &texts);
    void scroll_log_to_end();
    void clear_log();
    // Log texts not in the memo yet.
    qsizetype log_texts_waiting() const { return waiting_.size() - waiting_next_; }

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The lobby is on screen with another tab in front of this one.
    bool log_out_of_sight() const;
    void append_waiting_slice();

    int room_;
    QString finished_game_id_;
    QStringList waiting_;
    qsizetype waiting_next_ = 0; // the first text still waiting
    bool slice_scheduled_ = false;
    bool scroll_waiting_ = false;
};

} // namespace dk
