#pragma once

#include "core/session/options_state.h"
#include "ui/ui_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace dk {

class AvatarImage;
class AvatarShape;

// The player's sound settings, the avatar mask for broadcasting a game, and
// shortcuts to the avatars and logs folders. The settings themselves live in
// core.options; the boxes follow them both ways.
class Tf_options : public QDialog {
    Q_OBJECT
public:
    explicit Tf_options(UiContext &ctx, QWidget *parent = nullptr);

    // Sets the chosen pen mode on every avatar overlay ("sh_img_*") of the
    // windows that show avatars, including overlays made after start.
    void apply_mask();

    QTabWidget *pgc_options = nullptr;
    QWidget *ts_sound = nullptr;
    QWidget *ts_avatar_mask = nullptr;
    QWidget *ts_other = nullptr;
    QCheckBox *ckb_beep_on_game_events = nullptr;
    QCheckBox *ckb_sound_on_game_events = nullptr;
    QCheckBox *ckb_background_sound = nullptr;
    QSlider *sound_volume_track_bar = nullptr;
    QLabel *lbl_avatar_mask_info = nullptr;
    AvatarImage *img_my_avatar = nullptr;
    AvatarShape *avatar_mask_img_my_avatar = nullptr;
    QComboBox *cmb_avatar_mask_mode = nullptr;
    QPushButton *btn_show_avatars = nullptr;
    QPushButton *btn_show_game_logs = nullptr;

public Q_SLOTS:
    void done(int result) override;

private:
    QWidget *build_sound_tab();
    QWidget *build_mask_tab();
    QWidget *build_other_tab();
    void show_options();

    UiContext &ctx_;
};

} // namespace dk
