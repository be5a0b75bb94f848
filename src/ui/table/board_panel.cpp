// The board itself: its number and outside fields, the landed number's
// frames and the 157 bet check boxes, laid out from the bet catalogue and
// kept in line with the round's bets.

#include "ui/table/board_panel.h"

#include "core/session/client_core.h"
#include "core/table/stat_labels.h"
#include "ui/table/bet_check_box.h"
#include "ui/table/bet_controller.h"
#include "ui/table/board_geometry.h"
#include "ui/table/enter_bet.h"
#include "ui/windows.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace dk {
namespace {

// Red and black cells take kRed and kBlack, and every other number takes kTeal. kFelt fills the
// panel, and kLines shows through the one-pixel gaps around the labels.
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kBlack(0x12, 0x12, 0x12);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kFelt(0x0b, 0x4f, 0x25);
const QColor kLines(0xe6, 0xe6, 0xe6);

// Any value number_colour gives other than Red or Black falls to teal.
QColor cell_colour(int number)
{
    switch (number_colour(number)) {
    case NumberColour::Red: return kRed;
    case NumberColour::Black: return kBlack;
    default: return kTeal;
    }
}

// Captions exist only for the outside codes 144 to 155; any other code gives an empty caption, so
// build must keep its loop within that range.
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

// Without setAutoFillBackground a QLabel does not paint its Window colour, and the felt would show
// through instead.
void paint_label(QLabel *label, const QColor &background)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

// Each edge is rounded on its own rather than rounding the size, so cells that share an edge get
// the same pixel edge and the gaps stay even; e.g. left 10.4 and right 52.6 give x 10 and width 53
// - 10 = 43.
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
    // The controller must exist before build, because the check boxes' click handlers call into
    // it.
    controller_ = new BetController(ctx, *this);
    build();

    // The checked boxes depend both on the round's placed bets and on the controller's pending
    // bet, so a change in either resynchronises every box.
    connect(&ctx.core.bets, &BetsState::changed, this, &BoardPanel::sync_boxes);
    connect(controller_, &BetController::pending_changed, this, &BoardPanel::sync_boxes);
    connect(&ctx.core.game, &GameState::after_game, this, [this] {
        // Nothing can be bet any more: an amount being asked for is cancelled.
        if (ctx_.windows.enter_bet)
            ctx_.windows.enter_bet->cancel_if_open();
        // Revealed boxes, the hover and the keyboard cursor are cleared as well, so only checked
        // boxes stay.
        hide_unchecked_bets();
    });
}

void BoardPanel::build()
{
    const BetCatalogue &catalogue = BetCatalogue::instance();
    // Each number label filters through this panel, so entering it reveals every bet covering that
    // number.
    for (int n = 0; n < kNumberCount; ++n) {
        auto *l = new QLabel(QString::number(n), this);
        l->setObjectName(QStringLiteral("lbl_straight_up_%1_").arg(n));
        l->setAlignment(Qt::AlignCenter);
        paint_label(l, cell_colour(n));
        l->installEventFilter(this);
        numbers_[std::size_t(n)] = l;
    }
    // outside_ is sized for every bet code but filled only at 144 to 155; the other entries stay
    // null, and paintEvent skips them.
    for (int code = 144; code <= 155; ++code) {
        auto *l = new QLabel(outside_caption(code), this);
        l->setObjectName(QStringLiteral("lbl_") + catalogue.bet(code).key);
        l->setAlignment(Qt::AlignCenter);
        // Codes 144 and 145 carry the Black and Red captions, so they take those colours; the rest
        // are teal.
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
    // Both corners are filtered too: entering one shows the limits or statistics pop-up, and
    // leaving it closes that pop-up.
    lbl_roulette_table_limits = corner("lbl_roulette_table_limits", "Limits", "TABLE LIMITS");
    lbl_random_numbers_stats = corner("lbl_random_numbers_stats", "Stats", "STATS INFO");

    // One frame per number, made after the labels so that it lies over them, and hidden until a
    // number lands. Mouse transparency keeps the label under it receiving its Enter events.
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
        // Neither branch sets the box itself. Placement or withdrawal goes through the controller,
        // and sync_boxes then shows the outcome.
        connect(box, &QCheckBox::clicked, this, [this, code](bool checked) {
            if (checked)
                controller_->begin_place(code);
            else
                controller_->withdraw(code);
            sync_boxes(); // the box must show what was decided, whatever it did itself
        });
        // A leave from a box other than the current one is ignored. An enter on the next box that
        // arrives before the old box's leave therefore does not clear the hover.
        connect(box, &BetCheckBox::hovered, this, [this](int c, bool inside) {
            if (inside)
                hovered_ = c;
            else if (hovered_ == c)
                hovered_ = -1;
            // Numbers covered by the hovered bet turn yellow.
            refresh_highlights();
        });
        boxes_[std::size_t(code)] = box;
    }
    // First layout for the starting size; resizeEvent repeats it afterwards.
    lay_out();
}

void BoardPanel::lay_out()
{
    // Every position comes from BoardGeometry for the current size, so the whole board scales with
    // the panel.
    const BoardGeometry g(size());
    QFont f = font();
    f.setBold(true);
    // About a third of a number cell's height, never below 9 pixels; e.g. a 40-pixel cell gives
    // int(13.6) = 13.
    f.setPixelSize(qMax(9, int(g.number_cell(1).height() * 0.34)));
    for (int n = 0; n < kNumberCount; ++n) {
        // The one-pixel inset leaves the ring that paintEvent fills with kLines. The landed frame
        // gets the same rectangle as its label.
        const QRect r = pixel_rect(g.number_cell(n)).adjusted(1, 1, -1, -1);
        numbers_[std::size_t(n)]->setGeometry(r);
        numbers_[std::size_t(n)]->setFont(f);
        frames_[std::size_t(n)]->setGeometry(r);
    }
    QFont small = f;
    // Outside captions are 80% of the number font, floored at 9; e.g. 13 gives int(10.4) = 10.
    small.setPixelSize(qMax(9, int(f.pixelSize() * 0.8)));
    for (int code = 144; code <= 155; ++code) {
        outside_[std::size_t(code)]->setGeometry(pixel_rect(g.outside_label(code)).adjusted(1, 1, -1, -1));
        outside_[std::size_t(code)]->setFont(small);
    }
    QFont corner = small;
    // Corners are 80% again, floored at 8; e.g. 10 gives 8.
    corner.setPixelSize(qMax(8, int(small.pixelSize() * 0.8)));
    lbl_roulette_table_limits->setGeometry(pixel_rect(g.top_left_corner()).adjusted(1, 1, -1, -1));
    lbl_random_numbers_stats->setGeometry(pixel_rect(g.bottom_left_corner()).adjusted(1, 1, -1, -1));
    lbl_roulette_table_limits->setFont(corner);
    lbl_random_numbers_stats->setFont(corner);

    // Each box is a square of the rounded chip size, centred on its chip point; e.g. side 20 at
    // centre (100.3, 50) gives x lround(90.3) = 90 and y 40.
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
    // The felt covers the whole panel, and the child labels, frames and boxes paint over it.
    p.fillRect(rect(), kFelt);
    // The labels sit one pixel inside their cells; the board's lines show
    // through the gaps.
    for (const QLabel *l : numbers_)
        p.fillRect(l->geometry().adjusted(-1, -1, 1, 1), kLines);
    // Only codes 144 to 155 hold a label, so the null entries are skipped.
    for (const QLabel *l : outside_) {
        if (l)
            p.fillRect(l->geometry().adjusted(-1, -1, 1, 1), kLines);
    }
}

qint64 BoardPanel::bet_amount(int code) const
{
    // A box without a "tag" property yields an empty QVariant, which converts to 0.
    return boxes_[std::size_t(code)]->property("tag").toLongLong();
}

void BoardPanel::sync_boxes()
{
    const BetsState &s = ctx_.core.bets;
    // Amounts are indexed by code and are zero where no bet is placed; if a code appeared twice,
    // the later entry would win.
    std::array<qint64, kBetCount> amounts{};
    for (const PlacedBet &b : s.placed)
        amounts[std::size_t(b.code)] = b.amount;
    const int pending = controller_->pending();
    for (int code = 0; code < kBetCount; ++code) {
        BetCheckBox *box = boxes_[std::size_t(code)];
        const qint64 amount = amounts[std::size_t(code)];
        // A box is checked when it has a placed amount or is the bet waiting for its amount; e.g.
        // a pending code with nothing placed is checked and holds 0.
        const bool checked = amount > 0 || code == pending;
        box->set_amount(amount);
        if (box->isChecked() != checked) {
            // The blocker keeps this programmatic change from emitting toggled to any listener.
            const QSignalBlocker quiet(box);
            box->setChecked(checked);
        }
        // A box shows when it is checked, revealed by the pointer, or under the visible keyboard
        // cursor; every other box is hidden.
        const bool shown = checked || revealed_[std::size_t(code)] || (cursor_visible_ && cursor_ == code);
        // Visibility is changed only when it differs, so a sync sends no needless show or hide
        // events.
        if (box->isVisibleTo(this) != shown)
            box->setVisible(shown);
        box->set_cursor(cursor_visible_ && cursor_ == code);
    }
}

void BoardPanel::hide_revealed()
{
    // Called when the pointer leaves the panel; boxes that are checked or under the cursor still
    // stay.
    revealed_.reset();
    sync_boxes();
}

void BoardPanel::hide_unchecked_bets()
{
    revealed_.reset();
    // With the cursor hidden and the hover forgotten, sync_boxes keeps only checked boxes, and
    // refresh_highlights finds nothing covered, so every number turns white.
    cursor_visible_ = false;
    hovered_ = -1;
    sync_boxes();
    refresh_highlights();
}

void BoardPanel::hide_bet_if_unplaced(int code)
{
    // revealed_ is indexed by code, so out-of-range codes are ignored.
    if (code < 0 || code >= kBetCount)
        return;
    // Only the reveal bit is cleared; sync_boxes still shows the box if it is checked or under the
    // cursor.
    revealed_.reset(std::size_t(code));
    sync_boxes();
}

void BoardPanel::mark_landed_number(const QString &number)
{
    // A string that landed_number_value cannot read gives -1, which matches no frame, so all
    // frames hide.
    landed_ = landed_number_value(number).value_or(-1);
    for (int n = 0; n < kNumberCount; ++n)
        frames_[std::size_t(n)]->setVisible(n == landed_);
}

void BoardPanel::toggle_landed_frame()
{
    // Nothing has landed, so there is nothing to flash.
    if (landed_ < 0)
        return;
    QFrame *f = frames_[std::size_t(landed_)];
    // isHidden rather than isVisible, so the toggle follows the frame's own state even while the
    // panel is hidden.
    f->setVisible(f->isHidden());
}

bool BoardPanel::landed_frame_visible() const
{
    // Uses the same test as the toggle, so it reports the frame's own flag whether or not the
    // panel is shown.
    return landed_ >= 0 && !frames_[std::size_t(landed_)]->isHidden();
}

} // namespace dk
