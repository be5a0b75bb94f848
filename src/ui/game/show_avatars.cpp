/*
 * Builds a fixed 600 by 300 borderless tool-tip window with two circular avatars side by side, the
 * player's on the left and the lover's on the right. show_player fills both for a named player
 * from the avatar cache and the lovers directory. It then shows the window centred on a screen
 * point without taking the focus.
 */
#include "ui/game/show_avatars.h"

#include "core/session/client_core.h"
#include "ui/game/place_view.h"
#include "ui/widgets/avatar_image.h"

#include <QHBoxLayout>

namespace dk {

Tf_show_avatars::Tf_show_avatars(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_show_avatars"));
    setWindowTitle(QStringLiteral("Show Avatars"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(600, 300);
    img_player_avatar = new AvatarImage(QStringLiteral("img_player_avatar"), this, AvatarShape::Form::Circle);
    img_lover_avatar = new AvatarImage(QStringLiteral("img_lover_avatar"), this, AvatarShape::Form::Circle);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(img_player_avatar);
    layout->addWidget(img_lover_avatar);
}

void Tf_show_avatars::show_player(const QString &player, const QPoint &centre)
{
    const AvatarCache &avatars = ctx_.core.avatars;
    const QString player_file = avatars.has_avatar_file(player) ? avatars.avatar_file(player)
                                                                : avatars.default_picture(u"dpa.jpg");
    show_picture(img_player_avatar, player_file);
    show_picture(img_lover_avatar, avatars.lover_picture(ctx_.core.lovers.look_up(player)));
    // The fixed size makes the offset (300, 150), so a centre of (700, 500) puts the pair's
    // top-left at (400, 350).
    move(centre - QPoint(width() / 2, height() / 2));
    show();
}

} // namespace dk
