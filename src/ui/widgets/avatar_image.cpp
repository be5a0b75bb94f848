/*
 * Paints an avatar picture stretched to the widget and masks it with a pattern chosen by an
 * overlay child. AvatarImage holds the picture, fed by set_picture, load_file (through
 * load_jpeg_picture) or show_file, and in paintEvent draws it into a device-pixel frame that
 * AvatarShape::apply then marks with the shape's pen mode and form. The AvatarShape child covers
 * the whole image, is resized with it, paints nothing of its own and asks its parent to repaint
 * when its mode changes. follow_own_avatar and follow_own_lover tie session and cache signals to
 * reloads that fall back to a default picture.
 */
#include "ui/widgets/avatar_image.h"

#include "core/session/client_core.h"
#include "ui/widgets/picture.h"

#include <QPainter>
#include <QPainterPath>

namespace dk {
namespace {

// Each pen mode as the raster operation it performs with a white pen (P)
// on the picture (D). Nop draws nothing.
bool composition_of(MaskMode mode, QPainter::CompositionMode &out)
{
    // Every mode but Nop yields true; Nop, and any value outside these cases, leaves out untouched
    // and makes apply draw nothing.
    switch (mode) {
    case MaskMode::Black: out = QPainter::RasterOp_ClearDestination; return true;
    case MaskMode::White: out = QPainter::RasterOp_SetDestination; return true;
    case MaskMode::Nop: return false;
    case MaskMode::Not: out = QPainter::RasterOp_NotDestination; return true;
    case MaskMode::Copy: out = QPainter::CompositionMode_Source; return true;
    case MaskMode::NotCopy: out = QPainter::RasterOp_NotSource; return true;
    case MaskMode::Mask: out = QPainter::RasterOp_SourceAndDestination; return true;
    case MaskMode::MaskNotPen: out = QPainter::RasterOp_NotSourceAndDestination; return true;
    case MaskMode::MaskPenNot: out = QPainter::RasterOp_SourceAndNotDestination; return true;
    case MaskMode::NotMask: out = QPainter::RasterOp_NotSourceOrNotDestination; return true;
    case MaskMode::NotMerge: out = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MaskMode::Xor: out = QPainter::RasterOp_SourceXorDestination; return true;
    case MaskMode::NotXor: out = QPainter::RasterOp_NotSourceXorDestination; return true;
    }
    return false;
}

} // namespace

AvatarShape::AvatarShape(const QString &object_name, Form form, QWidget *parent)
    : QWidget(parent)
    , form_(form)
{
    setObjectName(object_name);
    // The shape must take mouse events so its enterEvent and leaveEvent fire; it draws nothing
    // itself, because the parent paints the pattern with its mode.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void AvatarShape::set_pen_mode(MaskMode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    if (parentWidget())
        parentWidget()->update();
}

void AvatarShape::apply(QImage &image, MaskMode mode, Form form)
{
    QPainter::CompositionMode composition;
    if (image.isNull() || !composition_of(mode, composition))
        return;
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    // Without antialiasing every pen pixel is fully covered, so the raster operation applies whole
    // instead of blending at line edges; width 0 gives one-pixel lines.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(composition);
    p.setPen(QPen(Qt::white, 0));
    // Shrinking by one keeps the outline inside the image: a w-1 wide rectangle drawn with a
    // one-pixel pen covers pixels 0 to w-1.
    const QRect r = image.rect().adjusted(0, 0, -1, -1);
    QPainterPath clip;
    if (form == Form::Circle)
        clip.addEllipse(r);
    else
        clip.addRect(r);
    p.setClipPath(clip);
    // The diagonal cross: both diagonals every 8 pixels, one pixel wide, so
    // each pattern pixel meets the pen mode exactly once.
    const int w = image.width();
    const int h = image.height();
    // Down-right lines start as far left as -h so those entering through the left edge still reach
    // the lower-left corner; w = h = 300 gives k = -300, -292, and so on up to 292.
    for (int k = -h; k < w; k += 8)
        p.drawLine(k, 0, k + h, h);
    for (int k = 0; k < w + h; k += 8)
        p.drawLine(k, 0, k - h, h);
    // The outline is drawn unclipped so the stroke around the clip shape is not cut off by that
    // same shape.
    p.setClipping(false);
    if (form == Form::Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

void AvatarShape::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT pointer_entered();
}

void AvatarShape::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT pointer_left();
}

AvatarImage::AvatarImage(const QString &object_name, QWidget *parent, AvatarShape::Form form)
    : QWidget(parent)
{
    setObjectName(object_name);
    setMinimumSize(24, 24);
    // The shape is named from the image's name with an "sh_" prefix and shows that name as its
    // hint; its geometry is set in resizeEvent, not here.
    shape_ = new AvatarShape(QStringLiteral("sh_") + object_name, form, this);
    shape_->setToolTip(object_name);
}

void AvatarImage::set_picture(const QImage &picture)
{
    picture_ = picture;
    file_.clear();
    update();
    Q_EMIT picture_changed();
}

bool AvatarImage::load_file(const QString &path)
{
    const QImage image = load_jpeg_picture(path);
    if (image.isNull())
        return false;
    show_file(path, image);
    return true;
}

void AvatarImage::show_file(const QString &path, const QImage &picture)
{
    picture_ = picture;
    file_ = path;
    update();
    Q_EMIT picture_changed();
}

void AvatarImage::follow_own_avatar(ClientCore &core)
{
    // core is captured by reference and must outlive this image; the connection ends with the
    // image, which is its context object.
    auto reload = [this, &core] {
        const QString name = core.session.my_player_name;
        const QString path = core.avatars.player_picture(name);
        // If the player's picture will not load, the default is tried; if that fails too, the
        // image keeps what it showed.
        if (!load_file(path))
            load_file(core.avatars.default_picture(u"dpa.jpg"));
    };
    follows_own_avatar_ = true;
    connect(&core.session, &SessionState::own_avatar_changed, this, reload);
}

void AvatarImage::follow_own_lover(ClientCore &core)
{
    auto reload = [this, &core] {
        const QString lover = core.session.my_lover.isEmpty() ? kEmptyMarkerText : core.session.my_lover;
        if (!load_file(core.avatars.lover_picture(lover)))
            load_file(core.avatars.default_picture(u"dla.jpg"));
    };
    connect(&core.session, &SessionState::lover_changed, this, reload);
    // The lover's picture may arrive after the lover was set.
    connect(&core.avatars, &AvatarCache::avatar_stored, this, [reload, &core](const QString &player) {
        // Only a stored picture for the current lover triggers a reload; downloads for other
        // players are ignored.
        if (player == core.session.my_lover)
            reload();
    });
}

void AvatarImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // Stretch into a device-pixel image first, then apply the mask there, so
    // the pattern stays one device pixel wide at any scale.
    QImage frame(QSize(qMax(1, int(width() * dpr)), qMax(1, int(height() * dpr))), QImage::Format_RGB32);
    frame.fill(Qt::black);
    if (!picture_.isNull()) {
        QPainter fp(&frame);
        fp.setRenderHint(QPainter::SmoothPixmapTransform);
        fp.drawImage(frame.rect(), picture_);
    }
    AvatarShape::apply(frame, shape_->pen_mode(), shape_->form());
    frame.setDevicePixelRatio(dpr);
    p.drawImage(QPointF(0, 0), frame);
}

void AvatarImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    shape_->setGeometry(rect());
}

} // namespace dk
