// The avatar editor with a picture loaded, and the lover tab with search
// results and with a lover set.

#include "shots.h"

#include "client_harness.h"

#include "ui/account/my_account.h"
#include "ui/account/my_lover_tab.h"
#include "ui/account/rule_edit.h"
#include "ui/account/set_my_avatar.h"
#include "ui/widgets/picture.h"

#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace dk::shots {
namespace {

// A painted landscape to cut an avatar from: sky, sun, hills.
QImage landscape()
{
    // Colours and shapes are fixed, so every run paints the same picture.
    QImage img(900, 640, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 640);
    sky.setColorAt(0, QColor(0x2a, 0x6f, 0xb8));
    sky.setColorAt(1, QColor(0xf4, 0xc2, 0x7a));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe0, 0x6a));
    p.drawEllipse(QPointF(610, 250), 90, 90);
    p.setBrush(QColor(0x3c, 0x7a, 0x3a));
    p.drawEllipse(QRectF(-200, 420, 800, 500));
    p.setBrush(QColor(0x2b, 0x5e, 0x2c));
    p.drawEllipse(QRectF(350, 470, 900, 500));
    return img;
}

} // namespace

// Renders three scenes on a harness client logged in as anna: the avatar editor with a generated
// photo loaded, the lover tab after a name search, and the same tab once a lover is set.
void scenes_account(Shots &shots)
{
    test::ClientHarness h;
    Windows &w = h.windows();
    // Without a connection no scene is drawn and none of this file's pictures is saved.
    if (!h.connect_only())
        return;
    h.pretend_logged_in(QStringLiteral("anna"));
    h.core().dispatcher.set_game_data_loaded();
    w.my_account->show();

    // The landscape is written as a JPEG into the harness home so the editor loads it from a real
    // file; if the file cannot be opened, load_picture is given a missing file.
    const QString photo = h.home() + QStringLiteral("holiday.jpg");
    QFile file(photo);
    if (file.open(QIODevice::WriteOnly))
        file.write(encode_jpeg_picture(landscape(), 90));
    file.close();
    w.set_my_avatar->open_beside_account();
    w.set_my_avatar->load_picture(photo);
    w.set_my_avatar->btn_minimize_my_avatarClick();
    shots.save(w.set_my_avatar, QStringLiteral("set_my_avatar"));
    w.set_my_avatar->hide();

    MyLoverTab *tab = w.my_account->ts_my_lover;
    w.my_account->pgc_my_account->setCurrentWidget(tab);
    tab->e_player_name_->setText(QStringLiteral("an"));
    // The scripted reply to the search holds three players, matching the three rows waited for
    // below.
    h.server.respond(QStringLiteral("qz_get_players&"),
                     QStringList{QStringLiteral("qz_get_players_responce&3&{1}annabel~`~12~2026-12-11{/1}"
                                                "{2}dan~`~3~2026-12-09{/2}{3}joanne~`~0~2026-11-28{/3}&3")});
    tab->btn_searchClick();
    // A scene that does not settle within 3 s is still saved, with a warning.
    if (!QTest::qWaitFor([tab] { return tab->dbg_players->model()->rowCount() == 3; }, 3000))
        qWarning("dk-screenshots: a scene did not settle in 3 s; its picture may show it half drawn");
    shots.save(w.my_account, QStringLiteral("my_account_lover_results"));

    // The server sends the set-lover reply unprompted, and the tab's label is awaited before the
    // second shot.
    h.server.send_line(QStringLiteral("qz_set_my_lover_responce&annabel"));
    if (!QTest::qWaitFor([tab] { return tab->lbl_my_lover->text() == u"annabel"; }, 3000))
        qWarning("dk-screenshots: a scene did not settle in 3 s; its picture may show it half drawn");
    shots.save(w.my_account, QStringLiteral("my_account_my_lover"));
    w.my_account->hide();
}

} // namespace dk::shots
