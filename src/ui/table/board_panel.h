#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

// The roulette board (pnl_roulette_table): number labels, outside labels,
// highlight frames and the 157 bet check boxes. Disabling it blocks every
// bet click.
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

private:
    UiContext &ctx_;
};

} // namespace dk
