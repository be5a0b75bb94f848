/*
 * Shows the landed-number panel: one large label for the display value and thirteen smaller ones
 * for past numbers, on a dark background. Render writes each history entry and the display text
 * through show_number. That call sets the text every time but repaints the colour only when it
 * differs from the one stored in the label's "colour" property. Both the colour and the small
 * labels' alignment come from landed_colour.
 */
#include "ui/game/number_history.h"

#include "core/game/game_texts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk {

NumberHistory::NumberHistory(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnl_landed_numbers"));
    setToolTip(QStringLiteral("Last Landed 13 Numbers"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(1);
    lbl_last_landed_number = new QLabel(this);
    lbl_last_landed_number->setObjectName(QStringLiteral("lbl_last_landed_number"));
    lbl_last_landed_number->setToolTip(QStringLiteral("Last Landed Number"));
    lbl_last_landed_number->setAlignment(Qt::AlignCenter);
    lbl_last_landed_number->setMinimumHeight(44);
    QFont big = lbl_last_landed_number->font();
    big.setPointSize(26);
    big.setBold(true);
    lbl_last_landed_number->setFont(big);
    layout->addWidget(lbl_last_landed_number);
    // Slots are named _1 to _13 and share their index with the history array that render passes
    // in.
    for (std::size_t i = 0; i < lbl_last_landed_number_n.size(); ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("lbl_last_landed_number_%1").arg(i + 1));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setMinimumHeight(16);
        lbl_last_landed_number_n[i] = l;
        layout->addWidget(l);
    }
    layout->addStretch(1);
}

QString NumberHistory::colour_name(const QString &number)
{
    // A number landed_colour does not classify gets an empty name, which show_number paints white.
    switch (landed_colour(number)) {
    case LandedColour::Green: return QStringLiteral("green");
    case LandedColour::Red: return QStringLiteral("red");
    case LandedColour::Yellow: return QStringLiteral("yellow");
    case LandedColour::None: break;
    }
    return {};
}

Qt::Alignment NumberHistory::alignment(const QString &number)
{
    switch (landed_colour(number)) {
    // Red numbers lean right and yellow ones left; green and unclassified ones stay centred.
    case LandedColour::Red: return Qt::AlignRight | Qt::AlignVCenter;
    case LandedColour::Yellow: return Qt::AlignLeft | Qt::AlignVCenter;
    default: return Qt::AlignCenter;
    }
}

void NumberHistory::show_number(QLabel *label, const QString &number)
{
    label->setText(number);
    const QString colour = colour_name(number);
    // The table renders its history with every change of the round; most
    // renders leave the colours as they were.
    const QVariant shown = label->property("colour");
    // An invalid property means the label was never painted, so the first call always sets the
    // palette, even for an empty colour.
    if (shown.isValid() && shown.toString() == colour)
        return;
    QPalette p = label->palette();
    // Green maps to a fixed dark green (0, 128, 0); red and yellow go through QColor's lookup of
    // the colour name.
    p.setColor(QPalette::WindowText, colour.isEmpty() ? QColor(Qt::white) : QColor(colour == u"green" ? QColor(0, 0x80, 0) : QColor(colour)));
    label->setPalette(p);
    label->setProperty("colour", colour);
}

void NumberHistory::render(const std::array<QString, 13> &history, const QString &display)
{
    for (std::size_t i = 0; i < history.size(); ++i) {
        show_number(lbl_last_landed_number_n[i], history[i]);
        lbl_last_landed_number_n[i]->setAlignment(alignment(history[i]));
    }
    show_number(lbl_last_landed_number, display);
}

} // namespace dk
