#pragma once

#include "core/game/player_place.h"

#include <QString>

#include <optional>

class QLabel;

namespace dk {

class AvatarCache;
class AvatarImage;
class PictureCache;

// Shows a picture file; a missing or broken file leaves the picture as it
// was, and the file already shown is not read again.
void show_picture(AvatarImage *image, const QString &path);
// The same, the picture taken from a cache.
void show_picture(AvatarImage *image, const QString &path, PictureCache &pictures);

// The controls of one player place (a leader, the Dasher, the Last Join, a
// neighbour): the "name - balance" label, the lover label and both pictures,
// and for the leaders the prize label.
struct PlaceView {
    QLabel *winnings = nullptr;
    QLabel *balance = nullptr;
    QLabel *lover = nullptr;
    AvatarImage *player_avatar = nullptr;
    AvatarImage *lover_avatar = nullptr;

    // A place with a player shows "name - balance" and the player's avatar
    // (else "dpa.jpg"); an empty one "-" and "dnpa.jpg". A lover shows by
    // name with the lover's avatar (else "dla.jpg"); none is "-" and
    // "dnla.jpg".
    // A place shown as it already is costs nothing.
    void render(const LeaderSlot &place, const AvatarCache &avatars, PictureCache &pictures) const;
    // The next render shows everything anew (a picture file was written).
    void forget() const { shown.reset(); }

    mutable std::optional<LeaderSlot> shown;
};

} // namespace dk
