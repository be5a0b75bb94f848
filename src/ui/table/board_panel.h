#pragma once

#include "core/table/bet_catalogue.h"
#include "ui/ui_context.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <bitset>

class QFrame;
class QLabel;

namespace dk {

class BetCheckBox;
class BetController;

// The roulette board (pnl_roulette_table): number labels, outside labels,
// highlight frames and the 157 bet check boxes, laid out from the bet
// catalogue. Disabling it blocks every bet click and key.
class BoardPanel : public QWidget {
    Q_OBJECT
public:
    explicit BoardPanel(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the frame of the landed number and hides every other one; the
    // empty marker (nothing landed yet) hides all.
    void mark_landed_number(const QString &number);
    // One step of the landed-number flash: toggles that frame.
    void toggle_landed_frame();
    bool landed_frame_visible() const;
    // Hides every bet check box that is not checked.
    void hide_unchecked_bets();
    // Hides one bet's check box unless it is placed.
    void hide_bet_if_unplaced(int code);

    // What the pointer does over a number label (every bet covering the
    // number shown) and over an outside label (its one bet shown).
    void reveal_number(int number);
    void reveal_outside(int code);

    BetCheckBox *bet_box(int code) const { return boxes_[std::size_t(code)]; }
    QLabel *number_label(int number) const { return numbers_[std::size_t(number)]; }
    // The amount a check box holds (its tag).
    qint64 bet_amount(int code) const;
    BetController &controller() { return *controller_; }

    // The keyboard's cursor: a bet code, or -1.
    int cursor_code() const { return cursor_visible_ ? cursor_ : -1; }
    void set_cursor(int code);

    QLabel *lbl_roulette_table_limits = nullptr;
    QLabel *lbl_random_numbers_stats = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void lay_out();
    void sync_boxes();
    void refresh_highlights();
    void hide_revealed();
    void move_cursor(int dx, int dy);
    void type_digit(int digit);
    void confirm_from_keys();
    void show_beside_table(QWidget *popup, const QWidget *hovered);

    UiContext &ctx_;
    BetController *controller_ = nullptr;
    std::array<QLabel *, kNumberCount> numbers_{};
    std::array<QFrame *, kNumberCount> frames_{};
    std::array<QLabel *, kBetCount> outside_{}; // codes 144 to 155
    std::array<BetCheckBox *, kBetCount> boxes_{};
    std::bitset<kBetCount> revealed_;
    int hovered_ = -1;
    int cursor_ = 0;
    bool cursor_visible_ = false;
    int landed_ = -1;
    QString typed_digits_;
    QElapsedTimer typed_clock_;
};

} // namespace dk
