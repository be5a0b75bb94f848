#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dk {

// A short operator notice that arrives with the game data.
class Tf_notification : public QDialog {
    Q_OBJECT
public:
    explicit Tf_notification(QWidget *parent = nullptr);

    void show_notification(const QString &text);

    QLabel *lbl_notification = nullptr;
    QPushButton *btn_ok = nullptr;
};

} // namespace dk
