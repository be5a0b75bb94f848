#include "ui/game/place_view.h"

#include "core/account/avatar_cache.h"
#include "ui/game/picture_cache.h"
#include "ui/widgets/avatar_image.h"

#include <QLabel>

namespace dk {

void show_picture(AvatarImage *image, const QString &path)
{
    if (!image || path.isEmpty() || image->file() == path)
        return;
    image->load_file(path);
}

void show_picture(AvatarImage *image, const QString &path, PictureCache &pictures)
{
    if (!image || path.isEmpty() || image->file() == path)
        return;
    const QImage picture = pictures.picture(path);
    if (!picture.isNull())
        image->show_file(path, picture);
}

void PlaceView::render(const LeaderSlot &place, const AvatarCache &avatars, PictureCache &pictures) const
{
    if (place.has_player()) {
        balance->setText(place.name + QStringLiteral(" - ") + QString::number(place.balance));
        show_picture(player_avatar, avatars.player_picture(place.name), pictures);
    } else {
        balance->setText(QStringLiteral("-"));
        show_picture(player_avatar, avatars.default_picture(u"dnpa.jpg"), pictures);
    }
    if (place.has_lover()) {
        lover->setText(place.lover);
        show_picture(lover_avatar, avatars.lover_picture(place.lover), pictures);
    } else {
        lover->setText(QStringLiteral("-"));
        show_picture(lover_avatar, avatars.default_picture(u"dnla.jpg"), pictures);
    }
}

} // namespace dk
