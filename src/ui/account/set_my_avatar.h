#pragma once

#include "core/account/avatar_frame.h"
#include "ui/ui_context.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace dk {

class AvatarImage;

// The avatar editor: the player loads a JPEG of at least 300 x 300, zooms it
// in tenth-of-size steps, drags the 300 x 300 frame (or moves it with the
// arrow keys, Shift for ten pixels, and zooms with + and -) and uploads the
// square under it. Every cut shows at once in the own-avatar mirrors.
class Tf_set_my_avatar : public QWidget {
    Q_OBJECT
public:
    explicit Tf_set_my_avatar(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the editor and sets it beside the account window, the pair
    // centred on the screen.
    void open_beside_account();

    // The player's picture file (the open dialog's answer), as "Load" does.
    void load_picture(const QString &path);
    void btn_load_my_avatarClick();
    void btn_maximize_my_avatarClick();
    void btn_minimize_my_avatarClick();
    void btn_upload_my_avatarClick();

    const AvatarFrame &frame() const { return frame_; }

    QScrollArea *scbx_my_tmp_avatar = nullptr;
    QLabel *img_my_tmp_avatar = nullptr;
    AvatarImage *img_my_avatar_resized = nullptr;
    AvatarImage *img_my_avatar = nullptr;
    QLabel *pnl_my_tmp_avatar = nullptr;
    QWidget *pnl_set_my_avatar_buttons = nullptr;
    QPushButton *btn_load_my_avatar = nullptr;
    QPushButton *btn_maximize_my_avatar = nullptr;
    QPushButton *btn_minimize_my_avatar = nullptr;
    QPushButton *btn_upload_my_avatar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clear_picture();
    void show_displayed();
    void cut();
    void zoom(bool in);
    void set_zoom_buttons_visible(bool visible);
    QList<AvatarImage *> own_avatar_mirrors() const;

    UiContext &ctx_;
    AvatarFrame frame_;
    QImage source_;  // the picture as loaded: the base of every zoom step
    QImage working_; // the source stretched to the displayed size
    bool dragging_ = false;
    bool placing_ = false; // the editor itself sets the scroll bars
    QPointF grab_point_;
    QPoint grab_position_;
};

} // namespace dk
