#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;

namespace dk {

// The last landed number, large, and the last 13, newest first, each in the
// colour of its pocket (green 0, red, and yellow for black numbers).
class NumberHistory : public QWidget {
    Q_OBJECT
public:
    explicit NumberHistory(QWidget *parent = nullptr);

    void render(const std::array<QString, 13> &history, const QString &display);

    QLabel *lbl_last_landed_number = nullptr;
    std::array<QLabel *, 13> lbl_last_landed_number_n{}; // _1 .. _13

    // The look of one number: its colour name ("" for none) and alignment.
    static QString colour_name(const QString &number);
    static Qt::Alignment alignment(const QString &number);

private:
    static void show_number(QLabel *label, const QString &number);
};

} // namespace dk
