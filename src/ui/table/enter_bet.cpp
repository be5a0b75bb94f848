/*
 * A dialog that asks for one bet's amount, and the chip labels that build that amount up. ask sets
 * the caption and shows the dialog without waiting. Each show that is not spontaneous resets the
 * field to a selected, focused 0. Typed characters are filtered, and any text that to_int32
 * rejects is replaced by 0 and painted red. Ok rejects the dialog if the board has been disabled
 * meanwhile, finds the bet kind from the caption, and accepts only amounts that the game's limits
 * allow; otherwise it puts the kind's maximum into the field.
 */
#include "ui/table/enter_bet.h"

#include "core/net/wire_values.h"
#include "core/session/client_core.h"
#include "core/table/bet_entry.h"
#include "ui/table/board_panel.h"
#include "ui/table/label_colour.h"
#include "ui/table/roulette_window.h"
#include "ui/table/table_limits.h"
#include "ui/widgets/desktop.h"
#include "ui/windows.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk {

ChipLabel::ChipLabel(int value, QWidget *parent)
    : QLabel(QString::number(value), parent)
    , value_(value)
{
    setObjectName(QStringLiteral("lbl_chip_%1").arg(value));
    setToolTip(QStringLiteral("Enter bet value or use available chips: 1, 5, 10, 25, 100, 500"));
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    // The fixed 44-pixel square gives all six chips equal room in the row.
    setFixedSize(44, 44);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void ChipLabel::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x80, 0x80));
    // The teal square is drawn first, and p.end() releases this painter before QLabel paints the
    // text on top, since a second painter cannot be active on the same widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.end();
    QLabel::paintEvent(event);
}

void ChipLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release still inside the chip counts, so dragging off the chip before releasing
    // adds nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(value_);
    QLabel::mouseReleaseEvent(event);
}

void ChipLabel::enterEvent(QEnterEvent *event)
{
    // The value turns yellow while the pointer is over the chip and back to white on leave.
    set_label_text_colour(this, Qt::yellow);
    QLabel::enterEvent(event);
}

void ChipLabel::leaveEvent(QEvent *event)
{
    set_label_text_colour(this, Qt::white);
    QLabel::leaveEvent(event);
}

Tf_enter_bet::Tf_enter_bet(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_enter_bet"));
    setWindowTitle(QStringLiteral("Enter Bet Value"));
    // The dialog is modal for the whole program while shown, yet ask only calls show, so the
    // caller does not wait.
    setWindowModality(Qt::ApplicationModal);

    lbl_type_of_bets = new QLabel(this);
    lbl_type_of_bets->setObjectName(QStringLiteral("lbl_type_of_bets"));
    lbl_type_of_bets->setAlignment(Qt::AlignCenter);
    QFont bold = lbl_type_of_bets->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lbl_type_of_bets->setFont(bold);

    // The event filter lets eventFilter drop disallowed keys before the line edit sees them.
    e_bet_value = new QLineEdit(QStringLiteral("0"), this);
    e_bet_value->setObjectName(QStringLiteral("e_bet_value"));
    e_bet_value->setToolTip(QStringLiteral("Enter the bet value or use available chips: 1, 5, 10, 25, 100, 500"));
    e_bet_value->setAlignment(Qt::AlignRight);
    e_bet_value->installEventFilter(this);
    // Every text change, whether typed, from a chip or from Ok, is checked in value_changed.
    connect(e_bet_value, &QLineEdit::textChanged, this, &Tf_enter_bet::value_changed);

    auto *chip_row = new QHBoxLayout;
    // One chip per kChipValues entry; chips has six slots, so kChipValues must not hold more.
    for (std::size_t i = 0; i < kChipValues.size(); ++i) {
        chips[i] = new ChipLabel(kChipValues[i], this);
        connect(chips[i], &ChipLabel::clicked, this, &Tf_enter_bet::add_chip_value);
        chip_row->addWidget(chips[i]);
    }

    btn_ok = new QPushButton(QStringLiteral("Ok"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    // As the default button, Ok is pressed by Enter in the field.
    btn_ok->setDefault(true);
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(btn_ok, &QPushButton::clicked, this, &Tf_enter_bet::ok_clicked);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_type_of_bets);
    layout->addWidget(e_bet_value);
    layout->addLayout(chip_row);
    layout->addLayout(buttons);
    // The dialog starts with the white look, and invalid_ false.
    paint_value(true);
}

void Tf_enter_bet::ask(const QString &display_name)
{
    // ok_clicked reads the bet kind back from this caption through kind_of_entry_caption, so the
    // caption must stay readable by it.
    lbl_type_of_bets->setText(u' ' + display_name + u' ');
    // The previous answer is cleared before the dialog shows again.
    setResult(0);
    show();
}

void Tf_enter_bet::cancel_if_open()
{
    // A closed dialog is left alone, so finished is not emitted for it.
    if (isVisible())
        done(QDialog::Rejected);
}

QString Tf_enter_bet::value_text() const
{
    return e_bet_value->text();
}

void Tf_enter_bet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) // restored from the task bar: the amount stays
        return;
    // A restored window keeps its amount; every other show starts from 0.
    e_bet_value->setText(QStringLiteral("0"));
    // The text may already be "0" (a refused entry left it so, in red), and
    // then setting it again reports no change: colour it here.
    value_changed(e_bet_value->text());
    e_bet_value->selectAll();
    e_bet_value->setFocus();
}

bool Tf_enter_bet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == e_bet_value && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Typed characters other than digits, "." and backspace are dropped;
        // keys that type nothing (arrows, Enter, shortcuts) pass.
        if (text.size() == 1 && text[0].isPrint() && !bet_value_char_allowed(text[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tf_enter_bet::paint_value(bool valid)
{
    // invalid_ backs value_marked_invalid. The invalid look is white text on red.
    invalid_ = !valid;
    QPalette p = e_bet_value->palette();
    p.setColor(QPalette::Base, valid ? QColor(Qt::white) : QColor(Qt::red));
    p.setColor(QPalette::Text, valid ? QColor(Qt::black) : QColor(Qt::white));
    e_bet_value->setPalette(p);
}

void Tf_enter_bet::value_changed(const QString &text)
{
    // Text that to_int32 accepts restores the normal look, so the red from a refused entry clears
    // at the next valid keystroke.
    if (to_int32(text)) {
        paint_value(true);
        return;
    }
    // The replacement comes back through here as a valid "0"; the red stays
    // to tell the player the typing was refused.
    e_bet_value->setText(QStringLiteral("0"));
    paint_value(false);
}

void Tf_enter_bet::add_chip_value(int value)
{
    // An unreadable field counts as 0. add_chip gives the new amount, and setting it passes
    // through value_changed like typing.
    const int current = to_int32(e_bet_value->text()).value_or(0);
    e_bet_value->setText(QString::number(add_chip(current, value)));
    e_bet_value->selectAll();
    e_bet_value->setFocus();
}

void Tf_enter_bet::ok_clicked()
{
    // An unreadable field is treated as 0 here as well.
    const int amount = to_int32(e_bet_value->text()).value_or(0);
    // The bets may have closed while the dialog was open.
    const BoardPanel *board = ctx_.windows.roulette ? ctx_.windows.roulette->findChild<BoardPanel *>() : nullptr;
    if (board && !board->isEnabled()) {
        done(QDialog::Rejected);
        return;
    }
    // If no kind can be read from the caption, Ok does nothing and the dialog stays open.
    const auto kind = kind_of_entry_caption(lbl_type_of_bets->text());
    if (!kind)
        return;
    // On an amount outside the limits, the player is told the maximum and the field is set to it,
    // so Ok can be pressed again. The maximum comes from the limits window's caption when that
    // window exists, otherwise from the raw number.
    if (!ctx_.core.game.bet_limits.allows(*kind, amount)) {
        const QString max = ctx_.windows.table_limits ? ctx_.windows.table_limits->max_caption(*kind)
                                                      : QString::number(ctx_.core.game.bet_limits.max(*kind));
        ctx_.desktop.inform(this, BetCatalogue::kind_info(*kind).limit_prefix.toString() + max);
        e_bet_value->setText(max);
        e_bet_value->selectAll();
        e_bet_value->setFocus();
        return;
    }
    accept();
}

} // namespace dk
