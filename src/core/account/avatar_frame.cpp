/*
 * Tracks the avatar editor's selection frame over a picture. load and forget reset everything;
 * zoom steps resize the displayed picture; moves are free, and clamp then pulls the frame back
 * onto the picture and scrolls it into view.
 */
#include "core/account/avatar_frame.h"

#include <QtGlobal>

namespace dk {
namespace {

// One axis of the scroll box: the frame [at, at + side) stays visible.
int scroll_to_show(int scroll, int at, int side, int visible, int length)
{
    // Scroll 0, frame at 500 with side 300, visible 300, length 1000: the frame ends past 300, so
    // scroll becomes 500, within [0, 700].
    if (at + side > scroll + visible)
        scroll = at + side - visible;
    if (at < scroll)
        scroll = at;
    // A picture shorter than the visible area gives an upper bound of 0, so it never scrolls.
    return qBound(0, scroll, qMax(0, length - visible));
}

} // namespace

bool AvatarFrame::load(QSize source)
{
    forget();
    if (source.width() < kSide || source.height() < kSide)
        return false;
    loaded_ = true;
    source_ = source;
    displayed_ = source;
    centre();
    return true;
}

void AvatarFrame::forget()
{
    loaded_ = false;
    source_ = displayed_ = QSize();
    scroll_ = QPoint();
    centre();
}

bool AvatarFrame::zoom_in()
{
    return step(+1);
}

bool AvatarFrame::zoom_out()
{
    return step(-1);
}

bool AvatarFrame::step(int sign)
{
    if (!loaded_)
        return false;
    // Displayed 900 x 720 gives a change of 90 x 72, so zooming in yields 990 x 792, allowed only
    // because it stays below a 1000 x 800 source. Right after load the displayed size is the
    // source, so zoom_in is refused until a zoom out.
    const QSize change(displayed_.width() / 10, displayed_.height() / 10);
    const QSize next = displayed_ + sign * change;
    const bool allowed = sign > 0 ? next.width() < source_.width() && next.height() < source_.height()
                                  : next.width() > kSide && next.height() > kSide;
    if (!allowed)
        return false;
    displayed_ = next;
    scroll_ = QPoint();
    centre();
    return true;
}

void AvatarFrame::centre()
{
    // Picture coordinates: the scroll plus the offset that centres the frame in the visible area;
    // a viewport smaller than kSide gives a negative offset that clamp fixes.
    position_ = scroll_ + QPoint((viewport_.width() - kSide) / 2, (viewport_.height() - kSide) / 2);
}

QRect AvatarFrame::clamp()
{
    if (!loaded_)
        return {};
    // The bounds stay ordered because load refuses pictures below kSide and zoom_out keeps each
    // side above it.
    position_.rx() = qBound(0, position_.x(), displayed_.width() - kSide);
    position_.ry() = qBound(0, position_.y(), displayed_.height() - kSide);
    // The frame is clamped first, so the scroll follows its final place.
    scroll_.rx() = scroll_to_show(scroll_.x(), position_.x(), kSide, viewport_.width(), displayed_.width());
    scroll_.ry() = scroll_to_show(scroll_.y(), position_.y(), kSide, viewport_.height(), displayed_.height());
    return QRect(position_, QSize(kSide, kSide));
}

} // namespace dk
