/*
 * Both helpers set a window's modality and show it; a visible window whose modality changes is
 * hidden first so the new one takes hold.
 */
#include "ui/widgets/modal_windows.h"

#include <QApplication>
#include <QWidget>

namespace dk {
namespace {

void show_with_modality(QWidget *window, Qt::WindowModality modality)
{
    if (window->isVisible() && window->windowModality() != modality)
        window->hide();
    window->setWindowModality(modality);
    window->show();
}

} // namespace

void show_application_modal(QWidget *window)
{
    show_with_modality(window, Qt::ApplicationModal);
}

void show_answerable(QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    // When the active modal widget is this window itself, it is shown as non-modal.
    const bool over_modal = modal && modal != window;
    show_with_modality(window, over_modal ? Qt::ApplicationModal : Qt::NonModal);
}

} // namespace dk
