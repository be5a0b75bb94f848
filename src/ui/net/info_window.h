#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace dk {

// The information window every subsystem reports through. Its fatal flag is
// set by every fatal report and never cleared, so once the program has hit a
// fatal condition any later "Ok" ends it.
class Tf_info : public QDialog {
    Q_OBJECT
public:
    explicit Tf_info(QWidget *parent = nullptr);

    bool fatal() const { return fatal_; }

    // Clears the memo, appends the lines and shows the window. A report that
    // arrives while the window is open replaces the text it shows.
    void report(const QStringList &lines, bool fatal, bool modal);

    QPlainTextEdit *memo_box = nullptr;
    QPushButton *btn_ok = nullptr;

Q_SIGNALS:
    // "Ok" pressed while the fatal flag is set: the program must end.
    void terminate_requested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void btn_okClick();
    bool fatal_ = false;
    bool closing_by_ok_ = false;
};

} // namespace dk
