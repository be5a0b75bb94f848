#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace dk::shots {

// Where a scene saves its pictures.
class Shots {
public:
    explicit Shots(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

    // Saves a window (laid out and painted offscreen) as <name>.png.
    bool save(QWidget *window, const QString &name);
    int saved() const { return saved_; }

private:
    QString folder_;
    int saved_ = 0;
};

// Each area renders its own windows in the states worth showing.
void scenes_session(Shots &shots);
void scenes_game(Shots &shots);
void scenes_table(Shots &shots);
void scenes_admin(Shots &shots);
void scenes_cashier(Shots &shots);
void scenes_account(Shots &shots);

} // namespace dk::shots
