#pragma once

#include "ui/ui_context.h"

#include <QWidget>

#include <array>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace dk {

class RoomInfoPanel;
class StatusPanels;
struct GameRecord;

// Games By Date: the games of a picked day in the four paid rooms, and for
// the selected game how each room ended, with the generator parameters in
// the caption. "Verify" regenerates the selected game's numbers and compares
// them with the rounds this client saw.
class Tf_games : public QWidget {
    Q_OBJECT
public:
    explicit Tf_games(UiContext &ctx, QWidget *parent = nullptr);

    // The search is unavailable while a round is played.
    void set_search_enabled(bool enabled);

    // The selected game, or null.
    const GameRecord *current_game() const;

    QLabel *lbl_games_by_date = nullptr;
    QDateEdit *dtpk_games_date = nullptr;
    QPushButton *btn_search_games = nullptr;
    QPushButton *btn_verify_game = nullptr;
    QTableView *dbg_games = nullptr;
    StatusPanels *sb_games = nullptr;
    // r5, r10, r25, r100
    std::array<RoomInfoPanel *, 4> rooms{};

protected:
    void showEvent(QShowEvent *event) override;

private:
    void search_clicked();
    void verify_clicked();
    void games_changed();
    void show_current_game();
    // The keeper and dasher places: names, winnings and pictures.
    void show_places(const GameRecord &game);
    void update_buttons();

    UiContext &ctx_;
    bool round_open_ = false;
};

} // namespace dk
