#pragma once

#include "ui/ui_context.h"

#include <QPoint>
#include <QWidget>

namespace dk {

class AvatarImage;

// A borderless pop-up with a player's avatar beside the lover's, shown while
// the pointer moves over a players list.
class Tf_show_avatars : public QWidget {
    Q_OBJECT
public:
    explicit Tf_show_avatars(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the player (avatar file, else "dpa.jpg") and the lover the
    // directory knows ("dnla.jpg" for none, else the file, else "dla.jpg").
    void show_player(const QString &player, const QPoint &centre);

    AvatarImage *img_player_avatar = nullptr;
    AvatarImage *img_lover_avatar = nullptr;

private:
    UiContext &ctx_;
};

} // namespace dk
