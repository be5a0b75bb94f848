/*
 * Builds a fixed 300 by 300 borderless tool-tip window holding one circular avatar. It shows a
 * given picture centred on a screen point without taking the focus.
 */
#include "ui/game/show_avatar.h"

#include "ui/widgets/avatar_image.h"

#include <QVBoxLayout>

namespace dk {

Tf_show_avatar::Tf_show_avatar(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_show_avatar"));
    setWindowTitle(QStringLiteral("Show Avatar"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(300, 300);
    img_user_avatar = new AvatarImage(QStringLiteral("img_user_avatar"), this, AvatarShape::Form::Circle);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(img_user_avatar);
}

void Tf_show_avatar::show_picture(const QImage &picture, const QPoint &centre)
{
    img_user_avatar->set_picture(picture);
    // Half the fixed size is taken off, so a centre of (500, 400) puts the window's top-left at
    // (350, 250).
    move(centre - QPoint(width() / 2, height() / 2));
    show();
}

} // namespace dk
