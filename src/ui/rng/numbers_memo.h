#pragma once

#include <QPlainTextEdit>

namespace dk {

// A read-only memo for a list of numbers separated by ",", wrapped only
// after a comma, so that no number is ever split across two lines. Qt breaks
// lines at word boundaries and a list of digits and commas has none, so the
// memo shows a zero-width space after every comma; list() and whatever the
// player copies are the list itself.
class NumbersMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr QChar kBreak = QChar(0x200B);

    explicit NumbersMemo(const QString &object_name, QWidget *parent = nullptr);

    void set_list(const QString &list);
    const QString &list() const { return list_; }

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString list_;
};

} // namespace dk
