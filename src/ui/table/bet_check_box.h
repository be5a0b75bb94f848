#pragma once

#include <QCheckBox>

namespace dk {

// One bet of the board, drawn as a chip where the chip would lie. Hidden
// until the pointer reveals it; checked while the bet is placed, showing the
// amount (also kept in the "tag" property).
class BetCheckBox : public QCheckBox {
    Q_OBJECT
public:
    BetCheckBox(int code, QWidget *parent);

    int code() const { return code_; }
    qint64 amount() const { return amount_; }
    void set_amount(qint64 amount);
    // The keyboard's cursor is on this bet.
    void set_cursor(bool on);
    bool has_cursor() const { return cursor_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void hovered(int code, bool inside);

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int code_;
    qint64 amount_ = 0;
    bool cursor_ = false;
    bool hover_ = false;
};

} // namespace dk
