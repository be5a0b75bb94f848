#pragma once

#include "ui/ui_context.h"

#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;

namespace dk {

class AvatarImage;
class BetsPanel;
class BoardPanel;
class NumberHistory;
class TableRoomPanel;

// The player's seat in the joined game: the board, the betting area and the
// round's state, count-downs and results. It renders the table model the
// game handlers and the table clock keep, and sends the exit request when
// the player leaves.
class Tf_roulette : public QWidget {
    Q_OBJECT
public:
    explicit Tf_roulette(UiContext &ctx, QWidget *parent = nullptr);

    BoardPanel *pnl_roulette_table = nullptr;
    // "before_game", "game" (the betting area) and "auto_close".
    QStackedWidget *ntbk_roulette = nullptr;
    QWidget *page_before_game = nullptr;
    BetsPanel *page_game = nullptr;
    QWidget *page_auto_close = nullptr;

    QLabel *lbl_round_info_top = nullptr;
    QLabel *lbl_round_info_bottom = nullptr;
    QLabel *semaphore_top_left = nullptr;
    QLabel *semaphore_top_right = nullptr;
    QLabel *semaphore_bottom_left = nullptr;
    QLabel *semaphore_bottom_right = nullptr;

    QLabel *lbl_before_game_seconds = nullptr;
    QLabel *lbl_before_game_info = nullptr;
    QProgressBar *before_game_progress_bar = nullptr;
    QLabel *lbl_auto_close_roulette_table_info = nullptr;
    QLabel *lbl_auto_close_roulette_table_seconds = nullptr;
    QProgressBar *auto_close_roulette_table_progress_bar = nullptr;

    NumberHistory *history = nullptr;
    QLabel *lbl_winning_status = nullptr;
    QLabel *lbl_winnings = nullptr;
    QLabel *lbl_balance = nullptr;
    QLabel *lbl_my_rank = nullptr;
    // The player's final place and prize once the game has ended.
    QLabel *lbl_my_game_result = nullptr;

    TableRoomPanel *pnl_game_info_r = nullptr;
    QLabel *lbl_my_balance_r = nullptr;
    QLabel *lbl_my_lover_r = nullptr;
    AvatarImage *img_my_avatar_r = nullptr;
    AvatarImage *img_my_lover_avatar_r = nullptr;

    // The table's timers (kept by the game's table clock).
    QTimer *round_timer = nullptr;
    QTimer *before_game_timer = nullptr;
    QTimer *auto_close_roulette_table_timer = nullptr;
    QTimer *semaphore_flash_timer = nullptr;
    QTimer *last_landed_number_flash_timer = nullptr;
    QTimer *you_win_flash_timer = nullptr;

    // The four lamps' colour as a name ("black", "lime", "yellow", "red").
    QString semaphore_colour() const;

    // Leaving the table: asks unless the table closes by itself, then exits
    // the game. Returns false when the player chose to stay.
    bool leave_table();
    // Shows or hides the main window's "Activate Roulette Table" button as
    // the window is minimised or active.
    void follow_window_state();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void render_balance();
    void build_pages();
    void hook_avatar_popups();

    UiContext &ctx_;
    // The last phase settings of the board and the bet commands applied: a
    // re-render between phases must not undo what the bets switched.
    int board_serial_shown_ = -1;
    int commands_serial_shown_ = -1;
    // The table shows a game the player is no longer in.
    bool finished_game_shown_ = false;
};

} // namespace dk
