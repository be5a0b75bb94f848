// Renders the client's windows offscreen into PNG files for the README and
// for reviewing layouts: dk-screenshots [FOLDER] (default docs/screenshots).

#include "shots.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

namespace dk::shots {

bool Shots::save(QWidget *window, const QString &name)
{
    if (!window)
        return false;
    window->show();
    QApplication::processEvents();
    const QPixmap pixmap = window->grab();
    const bool ok = pixmap.save(folder_ + u'/' + name + QStringLiteral(".png"));
    if (ok)
        ++saved_;
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(name));
    return ok;
}

} // namespace dk::shots

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    dk::shots::Shots shots(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
    dk::shots::scenes_session(shots);
    dk::shots::scenes_game(shots);
    dk::shots::scenes_table(shots);
    dk::shots::scenes_admin(shots);
    dk::shots::scenes_cashier(shots);
    dk::shots::scenes_account(shots);
    return shots.saved() > 0 ? 0 : 1;
}
