#pragma once

#include "ui/ui_context.h"

#include <QObject>

namespace dk {

// Carries the game's phases to the windows of other subsystems that follow
// them: the history searches of the games and cashier windows, the number
// statistics, the table limits, the RNG tester, the operator's notice, the
// Help and My Account tool buttons.
class GameWindowsLink : public QObject {
    Q_OBJECT
public:
    GameWindowsLink(UiContext &ctx, QWidget *main_window_part);

private:
    UiContext &ctx_;
};

} // namespace dk
