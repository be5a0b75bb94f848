/*
 * Puts the Desktop calls onto Qt: message boxes titled with the application title,
 * QDesktopServices for links and folders, and file dialogs. The open dialog starts in the folder
 * of the last file chosen; the save dialog always starts in the folder given to set_save_folder.
 */
#include "ui/widgets/desktop.h"

#include "core/session/session_texts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace dk {

bool QtDesktop::confirm(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, session_text::application_title.toString(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtDesktop::inform(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, session_text::application_title.toString(), text);
}

void QtDesktop::warn(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, session_text::application_title.toString(), text);
}

void QtDesktop::open_url(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

void QtDesktop::open_folder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtDesktop::open_file_name(QWidget *parent, const QString &title, const QString &filter)
{
    // A cancelled dialog returns "" and leaves the remembered folder as it was.
    const QString file = QFileDialog::getOpenFileName(parent, title, open_folder_, filter);
    if (!file.isEmpty())
        open_folder_ = QFileInfo(file).absolutePath();
    return file;
}

QString QtDesktop::save_file_name(QWidget *parent, const QString &title, const QString &filter,
                                  const QString &default_suffix)
{
    // The chosen file is not remembered, so every save starts again in save_folder_.
    QFileDialog dialog(parent, title, save_folder_, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(default_suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace dk
