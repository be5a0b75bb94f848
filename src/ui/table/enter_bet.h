#pragma once

#include "ui/ui_context.h"

#include <QDialog>
#include <QLabel>

#include <array>

class QLineEdit;
class QPushButton;

namespace dk {

// A chip of the amount dialog: a teal rounded square that adds its value.
class ChipLabel : public QLabel {
    Q_OBJECT
public:
    ChipLabel(int value, QWidget *parent);
    int value() const { return value_; }

Q_SIGNALS:
    void clicked(int value);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int value_;
};

// Asks for the amount of one bet, typed or built up from chips, within the
// limits of the bet's kind.
class Tf_enter_bet : public QDialog {
    Q_OBJECT
public:
    explicit Tf_enter_bet(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the dialog for a bet, modal to the whole program, and returns at
    // once; finished() tells the result, value_text() the amount.
    void ask(const QString &display_name);
    // Ends an open dialog with Cancel (the game is over).
    void cancel_if_open();
    QString value_text() const;
    // Whether the amount field shows the red "not a number" look.
    bool value_marked_invalid() const { return invalid_; }

    QLabel *lbl_type_of_bets = nullptr;
    QLineEdit *e_bet_value = nullptr;
    std::array<ChipLabel *, 6> chips{};
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void value_changed(const QString &text);
    void add_chip_value(int value);
    void ok_clicked();
    void paint_value(bool valid);

    UiContext &ctx_;
    bool invalid_ = false;
};

} // namespace dk
