#pragma once

#include "core/upgrade/program_copy.h"
#include "core/upgrade/version_info.h"
#include "core/upgrade/version_statement.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dk {

// Tells the player that a newer program exists. A portable copy offers to
// upgrade itself and shows the download's progress; an installed one only
// says where to get it (the download page, or the package manager). A
// failure is said here, once.
class Tf_upgrade : public QDialog {
    Q_OBJECT
public:
    explicit Tf_upgrade(QWidget *parent = nullptr);

    void show_offer(const VersionStatement &offer, CopyKind kind);
    void show_progress(qint64 received, qint64 total);
    void show_failure(const QString &reason);

    QLabel *lbl_upgrade_info = nullptr;
    QProgressBar *pb_download = nullptr;
    QLabel *lbl_upgrade_status = nullptr;
    QPushButton *btn_upgrade = nullptr;
    QPushButton *btn_download_page = nullptr;
    QPushButton *btn_later = nullptr;

Q_SIGNALS:
    void upgrade_requested();
    void download_page_requested();
    void later_requested();
};

} // namespace dk
