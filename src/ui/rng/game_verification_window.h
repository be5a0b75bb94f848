#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace dk {

struct GameVerification;

// The result of one-click verification: whether the rounds this client saw
// landed on the numbers the game's published parameters generate, and the
// regenerated list.
class Tf_game_verification : public QWidget {
    Q_OBJECT
public:
    explicit Tf_game_verification(UiContext &ctx, QWidget *parent = nullptr);

    // Shows a result and brings the window up.
    void show_result(const GameVerification &result);

    QLabel *lbl_verify_result = nullptr;
    QPlainTextEdit *m_verify_numbers = nullptr;
};

} // namespace dk
