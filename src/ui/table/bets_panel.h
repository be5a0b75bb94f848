#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTimer;

namespace dk {

class BoardPanel;

// The betting area under the board (the table's "game" page): the round's
// bet list and total, the status label and the bet commands.
class BetsPanel : public QWidget {
    Q_OBJECT
public:
    explicit BetsPanel(UiContext &ctx, QWidget *parent = nullptr);

    // Empties and hides "Bets Unconfirmed"/"Bets Confirmed" and stops its flash.
    void reset_round_bets_status();
    // Takes every placed bet back (leaving the table).
    void withdraw_all_bets();
    // The selected bet line, or "" when none.
    QString selected_line() const;

    QListView *lb_current_round_bets = nullptr;
    QStringListModel *bet_lines = nullptr;
    QLabel *lbl_current_round_bets = nullptr;
    QLabel *lbl_current_round_bets_status = nullptr;
    QTimer *unconfirmed_bets_flash_timer = nullptr;
    QWidget *pnl_bets_commands = nullptr;
    QPushButton *btn_confirm_bets = nullptr;
    QPushButton *btn_rebet = nullptr;
    QPushButton *btn_clear_all_bets = nullptr;
    QPushButton *btn_clear_selected_bet = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void sync_lines(const QStringList &lines);
    BoardPanel *board() const;

    UiContext &ctx_;
};

} // namespace dk
