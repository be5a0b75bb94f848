#pragma once

#include "ui/ui_context.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace dk {

class AvatarImage;

// Asked before joining a room: shows the player and the lover, and whether
// the game will be played alone or in Fan Support Mode.
class Tf_game_entry_confirmation : public QDialog {
    Q_OBJECT
public:
    explicit Tf_game_entry_confirmation(UiContext &ctx, QWidget *parent = nullptr);

    AvatarImage *img_my_avatar = nullptr;
    QLabel *lbl_player_name = nullptr;
    AvatarImage *img_my_lover_avatar = nullptr;
    QLabel *lbl_my_lover = nullptr;
    QPlainTextEdit *memo_game_play_mode_info = nullptr;
    QLabel *lbl_current_game_play_mode_info = nullptr;
    QPushButton *btn_continue_with_the_game = nullptr;
    QPushButton *btn_cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render_names();

    UiContext &ctx_;
};

} // namespace dk
