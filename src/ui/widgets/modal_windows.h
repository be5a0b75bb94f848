#pragma once

class QWidget;

namespace dk {

// Shows a top-level window as application-modal without waiting for it: the
// caller carries on. As the newest modal window it takes the pointer and the
// keys even while another modal dialog waits under it. A window already
// shown with another modality is shown again, since the window system only
// takes a modality when a window appears.
void show_application_modal(QWidget *window);

// Shows a window that must stay answerable whatever is open: modal over a
// modal dialog that is waiting (which would block it otherwise), and an
// ordinary window when none is, so the program stays usable around it.
void show_answerable(QWidget *window);

} // namespace dk
