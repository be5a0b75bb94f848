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
    // A full room refreshes its places with every broadcast, and most stay
    // as they were: the look-ups of their picture files are spared. A place
    // whose picture could not be shown yet is shown anew each time.
    if (shown && shown->name == place.name && shown->lover == place.lover && shown->balance == place.balance)
        return;
    QString player_file, lover_file;
    if (place.has_player()) {
        balance->setText(place.name + QStringLiteral(" - ") + QString::number(place.balance));
        player_file = avatars.player_picture(place.name);
    } else {
        balance->setText(QStringLiteral("-"));
        player_file = avatars.default_picture(u"dnpa.jpg");
    }
    if (place.has_lover()) {
        lover->setText(place.lover);
        lover_file = avatars.lover_picture(place.lover);
    } else {
        lover->setText(QStringLiteral("-"));
        lover_file = avatars.default_picture(u"dnla.jpg");
    }
    show_picture(player_avatar, player_file, pictures);
    show_picture(lover_avatar, lover_file, pictures);
    if (player_avatar->file() == player_file && lover_avatar->file() == lover_file)
        shown = place;
    else
        shown.reset();
}

} // namespace dk
