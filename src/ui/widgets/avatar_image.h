#pragma once

#include "core/session/options_state.h"

#include <QImage>
#include <QWidget>

namespace dk {

class ClientCore;

// The overlay shape over an avatar picture ("sh_" + the image's name). Its
// diagonal-cross pattern and outline are drawn over the picture with the
// chosen pen mode, so a mask can hide faces while a game is broadcast; "Nop"
// leaves the picture untouched. The shape carries the image's name as its
// hint and reports the pointer entering and leaving, for the pop-ups.
class AvatarShape : public QWidget {
    Q_OBJECT
public:
    enum class Form { Rectangle, Circle };

    AvatarShape(const QString &object_name, Form form, QWidget *parent);

    MaskMode pen_mode() const { return mode_; }
    void set_pen_mode(MaskMode mode);
    Form form() const { return form_; }

    // Draws the pattern onto an image with the pen mode (raster operations).
    static void apply(QImage &image, MaskMode mode, Form form);

Q_SIGNALS:
    void pointer_entered();
    void pointer_left();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MaskMode mode_ = MaskMode::Nop;
    Form form_;
};

// An avatar picture ("img_...") drawn stretched, with its overlay shape.
class AvatarImage : public QWidget {
    Q_OBJECT
public:
    AvatarImage(const QString &object_name, QWidget *parent = nullptr,
                AvatarShape::Form form = AvatarShape::Form::Rectangle);

    const QImage &picture() const { return picture_; }
    void set_picture(const QImage &picture);
    // Loads a JPEG; a missing or broken file leaves the picture as it was.
    // Returns whether a picture was loaded.
    bool load_file(const QString &path);
    // Shows a file's picture decoded elsewhere (a cache), as load_file would.
    void show_file(const QString &path, const QImage &picture);
    // The file last loaded ("" when the picture came from elsewhere).
    QString file() const { return file_; }

    AvatarShape *shape() const { return shape_; }

    // Keeps this image showing the player's own avatar (or the lover's), as
    // the session announces changes.
    void follow_own_avatar(ClientCore &core);
    void follow_own_lover(ClientCore &core);
    // One of the own-avatar mirrors, which the avatar editor fills with its cut.
    bool follows_own_avatar() const { return follows_own_avatar_; }

Q_SIGNALS:
    void picture_changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage picture_;
    QString file_;
    AvatarShape *shape_ = nullptr;
    bool follows_own_avatar_ = false;
};

} // namespace dk
