#pragma once

#include "ui/widgets/desktop.h"

namespace dk::bench {

// Answers every question with yes and shows nothing: no dialog may stop a
// benchmark.
class SilentDesktop : public Desktop {
public:
    bool confirm(QWidget *, const QString &) override { return true; }
    void inform(QWidget *, const QString &) override {}
    void warn(QWidget *, const QString &) override {}
    void open_url(const QString &) override {}
    void open_folder(const QString &) override {}
    QString open_file_name(QWidget *, const QString &, const QString &) override { return {}; }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace dk::bench
