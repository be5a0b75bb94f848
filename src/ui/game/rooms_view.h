#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QTabWidget;

namespace dk {

// The rooms of the lobby: the headline, a tab per room and the All Rooms
// tab, and the round panel with the landed-number history.
class RoomsView : public QWidget {
    Q_OBJECT
public:
    explicit RoomsView(UiContext &ctx, QWidget *parent = nullptr);

    QLabel *pnl_game_info = nullptr;
    QTabWidget *pgc_rooms = nullptr;
    QWidget *pnl_left = nullptr;

private:
    UiContext &ctx_;
};

} // namespace dk
