/*
 * Draws one bet as a round chip widget. While unchecked it is a faint translucent disc; while
 * checked it is a coloured chip with a dotted inner ring and a short amount caption. A yellow ring
 * is added for the keyboard cursor, or when the pointer is over a placed chip. set_amount and
 * set_cursor repaint only when the value changes. Entering and leaving repaint the chip and emit
 * hovered with the bet's code. Two helpers choose the colour and the caption from amount
 * thresholds.
 */
#include "ui/table/bet_check_box.h"

#include "core/table/bet_catalogue.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace dk {
namespace {

// The chip colour of the largest chip value within the amount.
QColor chip_colour(qint64 amount)
{
    // The thresholds are checked from the top down, so 120 gets the 100 colour and 4 or less gets
    // the near-white one.
    if (amount >= 500)
        return QColor(0x6a, 0x1b, 0x9a);
    if (amount >= 100)
        return QColor(0x21, 0x21, 0x21);
    if (amount >= 25)
        return QColor(0x2e, 0x7d, 0x32);
    if (amount >= 10)
        return QColor(0x15, 0x65, 0xc0);
    if (amount >= 5)
        return QColor(0xc6, 0x28, 0x28);
    return QColor(0xf5, 0xf5, 0xf5);
}

QString short_amount(qint64 amount)
{
    // Integer division truncates: 9999 gives "9999", 25000 gives "25k", and 1999999 gives "1M".
    if (amount < 10000)
        return QString::number(amount);
    if (amount < 1000000)
        return QString::number(amount / 1000) + u'k';
    return QString::number(amount / 1000000) + u'M';
}

} // namespace

BetCheckBox::BetCheckBox(int code, QWidget *parent)
    : QCheckBox(parent)
    , code_(code)
{
    // The bet's catalogue entry supplies the object name ("ck_" plus its key) and the tooltip. The
    // "tag" property starts at 0 to match amount_.
    const Bet &b = BetCatalogue::instance().bet(code);
    setObjectName(QStringLiteral("ck_") + b.key);
    setToolTip(b.display_name);
    setProperty("tag", qint64(0));
    // The board takes the keys; a chip never holds the focus itself.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void BetCheckBox::set_amount(qint64 amount)
{
    if (amount == amount_)
        return;
    amount_ = amount;
    // The "tag" property is updated together with amount_, so anything that reads the property
    // sees the same amount.
    setProperty("tag", amount);
    update();
}

void BetCheckBox::set_cursor(bool on)
{
    if (on == cursor_)
        return;
    cursor_ = on;
    update();
}

QSize BetCheckBox::sizeHint() const
{
    return {22, 22};
}

// The whole square counts as a hit, corners included. Without this override QCheckBox would accept
// clicks only on its indicator and label areas.
bool BetCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void BetCheckBox::enterEvent(QEnterEvent *event)
{
    hover_ = true;
    update();
    Q_EMIT hovered(code_, true);
    QCheckBox::enterEvent(event);
}

void BetCheckBox::leaveEvent(QEvent *event)
{
    hover_ = false;
    update();
    Q_EMIT hovered(code_, false);
    QCheckBox::leaveEvent(event);
}

void BetCheckBox::paintEvent(QPaintEvent *)
{
    // Drawn as vectors, so the chip is sharp at any device pixel ratio.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The largest centred square is inset by 1.5 so the pens, up to 2 px wide, are not clipped.
    // For 22x22 this gives a 19x19 circle at (1.5, 1.5).
    const qreal side = qMin(width(), height());
    const QRectF outer = QRectF((width() - side) / 2, (height() - side) / 2, side, side).adjusted(1.5, 1.5, -1.5, -1.5);

    if (isChecked()) {
        const QColor fill = chip_colour(amount_);
        // Of the six chip colours, only the near-white one for amounts under 5 is lighter than
        // 160. It gets grey rings and black text; all the others get white.
        const bool light = fill.lightness() > 160;
        p.setPen(QPen(light ? QColor(0x75, 0x75, 0x75) : QColor(Qt::white), 1.2));
        p.setBrush(fill);
        p.drawEllipse(outer);
        QPen dash(light ? QColor(0x9e, 0x9e, 0x9e) : QColor(255, 255, 255, 200), qMax(1.5, side / 12));
        dash.setStyle(Qt::DotLine);
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        const qreal inset = side * 0.07;
        p.drawEllipse(outer.adjusted(inset, inset, -inset, -inset));
        if (amount_ > 0) {
            const QString text = short_amount(amount_);
            QFont f = font();
            f.setBold(true);
            // The caption shrinks with its length. At side 22, "25" is 11 px, "500" is 8 px and
            // "9999" is 7 px, and the size never drops below 6.
            f.setPixelSize(qMax(6, int(side * (text.size() <= 2 ? 0.5 : text.size() == 3 ? 0.4 : 0.32))));
            p.setFont(f);
            p.setPen(light ? QColor(Qt::black) : QColor(Qt::white));
            p.drawText(outer, Qt::AlignCenter, text);
        }
    } else {
        // Hovering an empty spot makes its outline opaque and raises its fill alpha from 60 to
        // 110.
        p.setPen(QPen(QColor(255, 255, 255, hover_ ? 255 : 200), 1.6));
        p.setBrush(QColor(255, 255, 255, hover_ ? 110 : 60));
        p.drawEllipse(outer.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12));
    }
    // The ring is drawn last, half a pixel outside the chip, so it sits on top of either state.
    if (cursor_ || (hover_ && isChecked())) {
        p.setPen(QPen(QColor(0xff, 0xd6, 0x00), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(outer.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
}

} // namespace dk
