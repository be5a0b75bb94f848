#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace dk {

class AvatarImage;
class BetsPanel;
class BoardPanel;

// The player's seat in the joined game: the board, the betting area and the
// round's state, count-downs and results.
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

    QLabel *lbl_balance = nullptr;
    QLabel *lbl_my_balance_r = nullptr;
    QLabel *lbl_my_lover_r = nullptr;
    AvatarImage *img_my_avatar_r = nullptr;
    AvatarImage *img_my_lover_avatar_r = nullptr;

private:
    UiContext &ctx_;
};

} // namespace dk
