#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace dk {

// Where the avatar editor's 300 x 300 selection frame stands over the loaded
// picture: the picture's source and displayed sizes, the frame's position in
// picture coordinates, and the scroll box's visible area and scroll position.
// The editor's windows draw what this says; the rules live here.
class AvatarFrame {
public:
    static constexpr int kSide = 300;

    // Takes a picture at its source size, shown as it is, scrolled to the
    // top left with the frame centred. False, and no picture kept, when it is
    // smaller than kSide in either direction.
    bool load(QSize source);
    void forget();
    bool loaded() const { return loaded_; }

    QSize source() const { return source_; }
    QSize displayed() const { return displayed_; }
    QPoint position() const { return position_; }
    QPoint scroll() const { return scroll_; }

    void set_viewport(QSize viewport) { viewport_ = viewport; }
    QSize viewport() const { return viewport_; }
    // The player scrolled the box himself: clamp() keeps the frame in view
    // from there.
    void set_scroll(QPoint scroll) { scroll_ = scroll; }

    // One step changes each side by a tenth of its displayed length, the
    // fraction dropped. Zoom in only up to below the source size, zoom out
    // only down to above kSide; a refused step changes nothing. An allowed
    // step scrolls back to the top left and centres the frame.
    bool zoom_in();
    bool zoom_out();

    // Centres the frame in the visible area.
    void centre();
    // The frame follows the mouse or the arrow keys freely; clamp() brings
    // it back inside.
    void move_to(QPoint position) { position_ = position; }
    void move_by(QPoint delta) { position_ += delta; }

    // Holds the frame within the displayed picture and scrolls so that it is
    // visible; returns the square to cut, in displayed picture coordinates
    // (empty without a picture).
    QRect clamp();

private:
    bool step(int sign);

    bool loaded_ = false;
    QSize source_;
    QSize displayed_;
    QPoint position_;
    QPoint scroll_;
    QSize viewport_{kSide, kSide};
};

} // namespace dk
