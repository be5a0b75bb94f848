#pragma once

#include "ui/ui_context.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace dk {

class NumbersMemo;
class StatLabelGrid;

// Reproduces a finished game's numbers from its published generator
// parameters: the 1000 numbers and, per bet, how many of them it would have won.
class Tf_rng_tester : public QWidget {
    Q_OBJECT
public:
    explicit Tf_rng_tester(UiContext &ctx, QWidget *parent = nullptr);

    // Fills in a finished game's generator parameters and generates its numbers.
    void load_and_run(const QString &k1, const QString &k2, const QString &seed, const QString &game_id);
    // The button's action; false when a parameter is not a 32-bit integer
    // (the previous list and counts stay).
    bool generate_clicked();

    QLineEdit *e_k1 = nullptr;
    QLineEdit *e_k2 = nullptr;
    QLineEdit *e_randseed = nullptr;
    QPushButton *btn_generate_1000 = nullptr;
    // The games this client watched to the end, newest first: choosing one
    // loads its parameters and generates its numbers.
    QComboBox *cmb_load_game = nullptr;
    NumbersMemo *m_numbers = nullptr;
    StatLabelGrid *labels = nullptr;

    // Renews the choice of watched games from the journal.
    void refresh_watched_games();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fields_changed();
    void field_left(QLineEdit *field);
    void generate(std::int32_t k1, std::int32_t k2, std::int32_t seed, int count);
    void load_watched_game(int index);

    UiContext &ctx_;
    std::array<QLineEdit *, 3> fields_{};
    bool checking_ = false;
};

} // namespace dk
