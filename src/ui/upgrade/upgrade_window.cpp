/*
 * Shows a dialog that offers a new version, then reports download progress or failure. show_offer
 * resets the dialog for one offer and picks the buttons by how this copy was installed;
 * show_progress and show_failure then change it in place. The three buttons only emit
 * upgrade_requested, download_page_requested and later_requested, and the dialog does no
 * downloading itself. show_offer must come before the other two, because it restores the bar, the
 * status and the upgrade button that they change.
 */
#include "ui/upgrade/upgrade_window.h"

#include "ui/widgets/named_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk {
namespace {

QPushButton *named_button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

Tf_upgrade::Tf_upgrade(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tf_upgrade"));
    setWindowTitle(QStringLiteral("Upgrade | Dasher-Keepers Roulette"));
    auto *layout = new QVBoxLayout(this);
    lbl_upgrade_info = named_label(QStringLiteral("lbl_upgrade_info"), QString(), this);
    lbl_upgrade_info->setWordWrap(true);
    layout->addWidget(lbl_upgrade_info);
    pb_download = new QProgressBar(this);
    pb_download->setObjectName(QStringLiteral("pb_download"));
    pb_download->setAccessibleName(QStringLiteral("Download progress"));
    // The bar and the status keep their place while empty, so the window
    // never has to grow (and squeeze its text) once a download starts.
    QSizePolicy keep = pb_download->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pb_download->setSizePolicy(keep);
    layout->addWidget(pb_download);
    lbl_upgrade_status = named_label(QStringLiteral("lbl_upgrade_status"), QString(), this);
    lbl_upgrade_status->setWordWrap(true);
    // A status two lines tall keeps its height when a message wraps, so the window does not resize
    // mid-download.
    lbl_upgrade_status->setMinimumHeight(2 * fontMetrics().lineSpacing());
    lbl_upgrade_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lbl_upgrade_status);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_upgrade = named_button(QStringLiteral("btn_upgrade"), QStringLiteral("Upgrade Now"), this);
    btn_download_page = named_button(QStringLiteral("btn_download_page"), QStringLiteral("Open Download Page"), this);
    btn_later = named_button(QStringLiteral("btn_later"), QStringLiteral("Later"), this);
    for (QPushButton *b : {btn_upgrade, btn_download_page, btn_later})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    setMinimumWidth(500);

    connect(btn_upgrade, &QPushButton::clicked, this, &Tf_upgrade::upgrade_requested);
    connect(btn_download_page, &QPushButton::clicked, this, &Tf_upgrade::download_page_requested);
    connect(btn_later, &QPushButton::clicked, this, &Tf_upgrade::later_requested);
}

// Only a Portable copy can replace itself. Portable shows "Upgrade Now" and "Later"; Packaged or
// Installed with a page shows "Open Download Page" and "Close"; Packaged or Installed without a
// page shows only "Close".
void Tf_upgrade::show_offer(const VersionStatement &offer, CopyKind kind)
{
    const bool can_replace = kind == CopyKind::Portable;
    const bool has_page = !offer.page.isEmpty();
    QString text = QStringLiteral("A new version of Dasher-Keepers Roulette is available: Version: %1 "
                                  "(this copy is Version: %2, %3 to download).\n\n")
                       .arg(offer.version_text, version_text(program_version()),
                            QLocale::system().formattedDataSize(offer.size));
    // A kind that matches none of the three cases adds no second paragraph.
    switch (kind) {
    case CopyKind::Portable:
        text += QStringLiteral("Upgrade now? The new program is downloaded and checked, the old one is kept as a "
                               "backup, and the game closes: start it again to play the new version.");
        break;
    case CopyKind::Packaged:
        text += has_page ? QStringLiteral("This copy was installed by your system's package manager and cannot "
                                          "replace itself: please upgrade it there, or get the new version from "
                                          "the download page.")
                         : QStringLiteral("This copy was installed by your system's package manager and cannot "
                                          "replace itself: please upgrade it there.");
        break;
    case CopyKind::Installed:
        text += has_page ? QStringLiteral("This copy is installed in a folder it may not change and cannot replace "
                                          "itself: please get the new version from the download page.")
                         : QStringLiteral("This copy is installed in a folder it may not change and cannot replace "
                                          "itself: please ask whoever installed it for the new version.");
        break;
    }
    lbl_upgrade_info->setText(text);
    lbl_upgrade_status->clear();
    // The bar, the status and the upgrade button are reset here, so nothing from an earlier
    // download attempt still shows.
    pb_download->setVisible(false);
    pb_download->setRange(0, 100);
    pb_download->setValue(0);
    btn_upgrade->setVisible(can_replace);
    btn_upgrade->setEnabled(true);
    btn_download_page->setVisible(!can_replace && has_page);
    btn_later->setText(can_replace ? QStringLiteral("Later") : QStringLiteral("Close"));
}

void Tf_upgrade::show_progress(qint64 received, qint64 total)
{
    pb_download->setVisible(true);
    // The percentage is computed in qint64 before dividing: 3,500,000 of 10,000,000 bytes gives
    // 350,000,000 / 10,000,000 = 35. A total of 0 or less gives 0.
    pb_download->setValue(total > 0 ? int(received * 100 / total) : 0);
    btn_upgrade->setEnabled(false);
    // The relabelled button still emits later_requested, so cancelling uses the same signal as
    // "Later".
    btn_later->setText(QStringLiteral("Cancel"));
    lbl_upgrade_status->setText(
        QStringLiteral("Downloading: %1 of %2")
            .arg(QLocale::system().formattedDataSize(received), QLocale::system().formattedDataSize(total)));
}

// The download page button keeps its visibility from show_offer; only the bar and the upgrade
// button are hidden.
void Tf_upgrade::show_failure(const QString &reason)
{
    pb_download->setVisible(false);
    btn_upgrade->setVisible(false);
    btn_later->setText(QStringLiteral("Close"));
    lbl_upgrade_status->setText(
        QStringLiteral("The upgrade did not succeed: %1. Your program is unchanged.").arg(reason));
}

} // namespace dk
