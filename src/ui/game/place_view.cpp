#include "ui/game/place_view.h"

#include "core/account/avatar_cache.h"
#include "ui/widgets/avatar_image.h"

#include <QLabel>

namespace dk {

void show_picture(AvatarImage *image, const QString &path)
{
    if (!image || path.isEmpty() || image->file() == path)
        return;
    image->load_file(path);
}

void PlaceView::render(const LeaderSlot &place, const AvatarCache &avatars) const
{
    if (place.has_player()) {
        balance->setText(place.name + QStringLiteral(" - ") + QString::number(place.balance));
        show_picture(player_avatar, avatars.player_picture(place.name));
    } else {
        balance->setText(QStringLiteral("-"));
        show_picture(player_avatar, avatars.default_picture(u"dnpa.jpg"));
    }
    if (place.has_lover()) {
        lover->setText(place.lover);
        show_picture(lover_avatar, avatars.lover_picture(place.lover));
    } else {
        lover->setText(QStringLiteral("-"));
        show_picture(lover_avatar, avatars.default_picture(u"dnla.jpg"));
    }
}

} // namespace dk
