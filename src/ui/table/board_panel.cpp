#include "ui/table/board_panel.h"

#include "core/session/client_core.h"
#include "core/table/stat_labels.h"
#include "ui/table/bet_check_box.h"
#include "ui/table/bet_controller.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_geometry.h"
#include "ui/table/enter_bet.h"
#include "ui/table/label_colour.h"
#include "ui/table/numbers_stats.h"
#include "ui/table/table_limits.h"
#include "ui/windows.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace dk {
namespace {

const QColor kRed(0xc6, 0x28, 0x28);
const QColor kBlack(0x12, 0x12, 0x12);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kFelt(0x0b, 0x4f, 0x25);
const QColor kLines(0xe6, 0xe6, 0xe6);

QColor cell_colour(int number)
{
    switch (number_colour(number)) {
    case NumberColour::Red: return kRed;
    case NumberColour::Black: return kBlack;
    default: return kTeal;
    }
}

QString outside_caption(int code)
{
    switch (code) {
    case 144: return QStringLiteral("Black");
    case 145: return QStringLiteral("Red");
    case 146: return QStringLiteral("Even");
    case 147: return QStringLiteral("Odd");
    case 148: return QStringLiteral("1 - 18");
    case 149: return QStringLiteral("19 - 36");
    case 150: return QStringLiteral("K1");
    case 151: return QStringLiteral("K2");
    case 152: return QStringLiteral("K3");
    case 153: return QStringLiteral("1st 12");
    case 154: return QStringLiteral("2nd 12");
    case 155: return QStringLiteral("3rd 12");
    default: return {};
    }
}

void paint_label(QLabel *label, const QColor &background)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

QRect pixel_rect(const QRectF &r)
{
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    return {left, top, int(std::lround(r.right())) - left, int(std::lround(r.bottom())) - top};
}

} // namespace

BoardPanel::BoardPanel(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("pnl_roulette_table"));
    setMinimumSize(760, 260);
    setFocusPolicy(Qt::StrongFocus);
    controller_ = new BetController(ctx, *this);
    build();

    connect(&ctx.core.bets, &BetsState::changed, this, &BoardPanel::sync_boxes);
    connect(controller_, &BetController::pending_changed, this, &BoardPanel::sync_boxes);
    connect(&ctx.core.game, &GameState::after_game, this, [this] {
        // Nothing can be bet any more: an amount being asked for is cancelled.
        if (ctx_.windows.enter_bet)
            ctx_.windows.enter_bet->cancel_if_open();
        hide_unchecked_bets();
    });
}

void BoardPanel::build()
{
    const BetCatalogue &catalogue = BetCatalogue::instance();
    for (int n = 0; n < kNumberCount; ++n) {
        auto *l = new QLabel(QString::number(n), this);
        l->setObjectName(QStringLiteral("lbl_straight_up_%1_").arg(n));
        l->setAlignment(Qt::AlignCenter);
        paint_label(l, cell_colour(n));
        l->installEventFilter(this);
        numbers_[std::size_t(n)] = l;
    }
    for (int code = 144; code <= 155; ++code) {
        auto *l = new QLabel(outside_caption(code), this);
        l->setObjectName(QStringLiteral("lbl_") + catalogue.bet(code).key);
        l->setAlignment(Qt::AlignCenter);
        paint_label(l, code == 144 ? kBlack : code == 145 ? kRed : kTeal);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        outside_[std::size_t(code)] = l;
    }
    auto corner = [this](const char *name, const char *caption, const char *hint) {
        auto *l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setToolTip(QString::fromLatin1(hint));
        l->setAlignment(Qt::AlignCenter);
        paint_label(l, kFelt.darker(130));
        l->installEventFilter(this);
        return l;
    };
    lbl_roulette_table_limits = corner("lbl_roulette_table_limits", "Limits", "TABLE LIMITS");
    lbl_random_numbers_stats = corner("lbl_random_numbers_stats", "Stats", "STATS INFO");

    for (int n = 0; n < kNumberCount; ++n) {
        auto *f = new QFrame(this);
        f->setObjectName(QStringLiteral("sh_straight_up_%1_").arg(n));
        f->setStyleSheet(QStringLiteral("QFrame { border: 3px solid #ffd600; background: transparent; }"));
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        f->hide();
        frames_[std::size_t(n)] = f;
    }
    // The check boxes last, so they lie on top.
    for (int code = 0; code < kBetCount; ++code) {
        auto *box = new BetCheckBox(code, this);
        connect(box, &QCheckBox::clicked, this, [this, code](bool checked) {
            if (checked)
                controller_->begin_place(code);
            else
                controller_->withdraw(code);
            sync_boxes(); // the box must show what was decided, whatever it did itself
        });
        connect(box, &BetCheckBox::hovered, this, [this](int c, bool inside) {
            if (inside)
                hovered_ = c;
            else if (hovered_ == c)
                hovered_ = -1;
            refresh_highlights();
        });
        boxes_[std::size_t(code)] = box;
    }
    lay_out();
}

void BoardPanel::lay_out()
{
    const BoardGeometry g(size());
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(qMax(9, int(g.number_cell(1).height() * 0.34)));
    for (int n = 0; n < kNumberCount; ++n) {
        const QRect r = pixel_rect(g.number_cell(n)).adjusted(1, 1, -1, -1);
        numbers_[std::size_t(n)]->setGeometry(r);
        numbers_[std::size_t(n)]->setFont(f);
        frames_[std::size_t(n)]->setGeometry(r);
    }
    QFont small = f;
    small.setPixelSize(qMax(9, int(f.pixelSize() * 0.8)));
    for (int code = 144; code <= 155; ++code) {
        outside_[std::size_t(code)]->setGeometry(pixel_rect(g.outside_label(code)).adjusted(1, 1, -1, -1));
        outside_[std::size_t(code)]->setFont(small);
    }
    QFont corner = small;
    corner.setPixelSize(qMax(8, int(small.pixelSize() * 0.8)));
    lbl_roulette_table_limits->setGeometry(pixel_rect(g.top_left_corner()).adjusted(1, 1, -1, -1));
    lbl_random_numbers_stats->setGeometry(pixel_rect(g.bottom_left_corner()).adjusted(1, 1, -1, -1));
    lbl_roulette_table_limits->setFont(corner);
    lbl_random_numbers_stats->setFont(corner);

    const int side = int(std::lround(g.chip_size()));
    for (int code = 0; code < kBetCount; ++code) {
        const QPointF c = g.chip_centre(code);
        boxes_[std::size_t(code)]->setGeometry(int(std::lround(c.x() - side / 2.0)), int(std::lround(c.y() - side / 2.0)),
                                               side, side);
    }
}

void BoardPanel::resizeEvent(QResizeEvent *)
{
    lay_out();
}

void BoardPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kFelt);
    // The labels sit one pixel inside their cells; the board's lines show
    // through the gaps.
    for (const QLabel *l : numbers_)
        p.fillRect(l->geometry().adjusted(-1, -1, 1, 1), kLines);
    for (const QLabel *l : outside_) {
        if (l)
            p.fillRect(l->geometry().adjusted(-1, -1, 1, 1), kLines);
    }
}

qint64 BoardPanel::bet_amount(int code) const
{
    return boxes_[std::size_t(code)]->property("tag").toLongLong();
}

void BoardPanel::sync_boxes()
{
    const BetsState &s = ctx_.core.bets;
    std::array<qint64, kBetCount> amounts{};
    for (const PlacedBet &b : s.placed)
        amounts[std::size_t(b.code)] = b.amount;
    const int pending = controller_->pending();
    for (int code = 0; code < kBetCount; ++code) {
        BetCheckBox *box = boxes_[std::size_t(code)];
        const qint64 amount = amounts[std::size_t(code)];
        const bool checked = amount > 0 || code == pending;
        box->set_amount(amount);
        if (box->isChecked() != checked) {
            const QSignalBlocker quiet(box);
            box->setChecked(checked);
        }
        const bool shown = checked || revealed_[std::size_t(code)] || (cursor_visible_ && cursor_ == code);
        if (box->isVisibleTo(this) != shown)
            box->setVisible(shown);
        box->set_cursor(cursor_visible_ && cursor_ == code);
    }
}

void BoardPanel::hide_revealed()
{
    revealed_.reset();
    sync_boxes();
}

void BoardPanel::hide_unchecked_bets()
{
    revealed_.reset();
    cursor_visible_ = false;
    hovered_ = -1;
    sync_boxes();
    refresh_highlights();
}

void BoardPanel::hide_bet_if_unplaced(int code)
{
    if (code < 0 || code >= kBetCount)
        return;
    revealed_.reset(std::size_t(code));
    sync_boxes();
}

void BoardPanel::reveal_number(int number)
{
    if (number < 0 || number >= kNumberCount)
        return;
    revealed_.reset();
    for (int code : BetCatalogue::instance().bets_covering(number))
        revealed_.set(std::size_t(code));
    sync_boxes();
}

void BoardPanel::reveal_outside(int code)
{
    if (code < 0 || code >= kBetCount)
        return;
    revealed_.reset();
    revealed_.set(std::size_t(code));
    sync_boxes();
}

void BoardPanel::refresh_highlights()
{
    std::uint64_t covered = 0;
    const BetCatalogue &c = BetCatalogue::instance();
    if (hovered_ >= 0)
        covered |= c.bet(hovered_).mask;
    if (cursor_visible_)
        covered |= c.bet(cursor_).mask;
    for (int n = 0; n < kNumberCount; ++n)
        set_label_text_colour(numbers_[std::size_t(n)], (covered >> n) & 1U ? QColor(Qt::yellow) : QColor(Qt::white));
}

void BoardPanel::leaveEvent(QEvent *)
{
    hide_revealed();
}

bool BoardPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == lbl_roulette_table_limits) {
            show_beside_table(ctx_.windows.table_limits, lbl_roulette_table_limits);
        } else if (watched == lbl_random_numbers_stats) {
            show_beside_table(ctx_.windows.numbers_stats, lbl_random_numbers_stats);
        } else {
            for (int n = 0; n < kNumberCount; ++n) {
                if (watched == numbers_[std::size_t(n)])
                    reveal_number(n);
            }
            for (int code = 144; code <= 155; ++code) {
                if (watched == outside_[std::size_t(code)])
                    reveal_outside(code);
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A click anywhere on an outside bet's field is a click on its spot,
        // with every check the spot makes (a disabled board takes none).
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (int code = 144; code <= 155; ++code) {
            QLabel *field = outside_[std::size_t(code)];
            if (watched == field && mouse->button() == Qt::LeftButton && field->rect().contains(mouse->position().toPoint())) {
                boxes_[std::size_t(code)]->click();
                return true;
            }
        }
    } else if (event->type() == QEvent::Leave) {
        if (watched == lbl_roulette_table_limits && ctx_.windows.table_limits)
            ctx_.windows.table_limits->close();
        else if (watched == lbl_random_numbers_stats && ctx_.windows.numbers_stats)
            ctx_.windows.numbers_stats->close();
    }
    return QWidget::eventFilter(watched, event);
}

void BoardPanel::show_beside_table(QWidget *popup, const QWidget *hovered)
{
    if (!popup)
        return;
    // At the top of the table, right of its left panel (the number history).
    QWidget *table = window();
    int left = mapToGlobal(QPoint(0, 0)).x();
    if (const auto *history = table->findChild<QWidget *>(QStringLiteral("pnl_landed_numbers")); history && history->isVisible())
        left = history->mapToGlobal(QPoint(history->width(), 0)).x();
    QRect place(QPoint(left, table->mapToGlobal(QPoint(0, 0)).y()), popup->frameGeometry().size());
    // Never under the pointer: a pop-up over its label takes the pointer from
    // it, which closes the pop-up, which gives the label the pointer again.
    // The frame the window system adds is not known before the first show.
    const QRect label(hovered->mapToGlobal(QPoint(0, 0)), hovered->size());
    constexpr int kFrameAllowance = 12;
    if (place.adjusted(-kFrameAllowance, -kFrameAllowance, kFrameAllowance, kFrameAllowance).intersects(label))
        place.moveLeft(label.right() + 1 + kFrameAllowance);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->move(place.topLeft());
    popup->show();
}

void BoardPanel::mark_landed_number(const QString &number)
{
    landed_ = landed_number_value(number).value_or(-1);
    for (int n = 0; n < kNumberCount; ++n)
        frames_[std::size_t(n)]->setVisible(n == landed_);
}

void BoardPanel::toggle_landed_frame()
{
    if (landed_ < 0)
        return;
    QFrame *f = frames_[std::size_t(landed_)];
    f->setVisible(f->isHidden());
}

bool BoardPanel::landed_frame_visible() const
{
    return landed_ >= 0 && !frames_[std::size_t(landed_)]->isHidden();
}

// Keyboard betting ----------------------------------------------------------

void BoardPanel::set_cursor(int code)
{
    if (code < 0 || code >= kBetCount)
        return;
    cursor_ = code;
    cursor_visible_ = true;
    sync_boxes();
    refresh_highlights();
}

void BoardPanel::type_digit(int digit)
{
    const QString candidate = typed_digits_ + QString::number(digit);
    const bool continues = !typed_digits_.isEmpty() && typed_digits_ != u"0" && typed_clock_.isValid() &&
                           typed_clock_.elapsed() < ctx_.core.settings.interval(1500) && candidate.toInt() <= 36;
    typed_digits_ = continues ? candidate : QString::number(digit);
    typed_clock_.start();
    set_cursor(typed_digits_.toInt()); // straight up n has code n
}

void BoardPanel::move_cursor(int dx, int dy)
{
    if (!cursor_visible_) {
        set_cursor(cursor_);
        return;
    }
    // The nearest chip in that direction, preferring ones straight ahead.
    const BoardGeometry g(size());
    const QPointF from = g.chip_centre(cursor_);
    int best = -1;
    double best_score = 0;
    for (int code = 0; code < kBetCount; ++code) {
        const QPointF d = g.chip_centre(code) - from;
        const double ahead = d.x() * dx + d.y() * dy;
        if (ahead < 1.0)
            continue;
        const double aside = std::abs(d.x() * dy) + std::abs(d.y() * dx);
        if (aside > ahead * 2.5)
            continue;
        const double score = ahead + 2.0 * aside;
        if (best < 0 || score < best_score) {
            best = code;
            best_score = score;
        }
    }
    if (best >= 0)
        set_cursor(best);
}

void BoardPanel::confirm_from_keys()
{
    // Only when the confirm button is offered: the keys never reach further
    // than the buttons do.
    BetsPanel *panel = window()->findChild<BetsPanel *>();
    auto *button = panel ? panel->findChild<QPushButton *>(QStringLiteral("btn_confirm_bets")) : nullptr;
    if (button && button->isEnabled() && button->isVisibleTo(window()))
        button->click();
}

void BoardPanel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        confirm_from_keys();
        return;
    }
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        type_digit(key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_Left: move_cursor(-1, 0); return;
    case Qt::Key_Right: move_cursor(1, 0); return;
    case Qt::Key_Up: move_cursor(0, -1); return;
    case Qt::Key_Down: move_cursor(0, 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cursor_visible_)
            controller_->place_last_amount(cursor_);
        return;
    case Qt::Key_Space:
        if (cursor_visible_)
            controller_->begin_place(cursor_);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (cursor_visible_)
            controller_->withdraw(cursor_);
        return;
    case Qt::Key_Escape:
        cursor_visible_ = false;
        sync_boxes();
        refresh_highlights();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace dk
