#pragma once

#include "ui/ui_context.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace dk {

class AvatarImage;

// A borderless pop-up that shows one avatar picture large while the pointer
// rests on its small copy.
class Tf_show_avatar : public QWidget {
    Q_OBJECT
public:
    explicit Tf_show_avatar(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the picture centred on a screen point.
    void show_picture(const QImage &picture, const QPoint &centre);

    AvatarImage *img_user_avatar = nullptr;

private:
    UiContext &ctx_;
};

} // namespace dk
