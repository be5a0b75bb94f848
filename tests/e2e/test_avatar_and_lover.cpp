// Two players' clients against the real reference server: one cuts and
// uploads an avatar, which the other's lobby then shows; the other makes her
// his lover, her fan count rises, and the Fun Room prize he wins is split
// with her (the balances are read from the server).

#include "client_harness.h"
#include "../server/server_harness.h"

#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"
#include "ui/account/my_account.h"
#include "ui/account/my_lover_tab.h"
#include "ui/account/rule_edit.h"
#include "ui/account/set_my_avatar.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/my_dashboard.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/table/roulette_window.h"
#include "ui/widgets/avatar_image.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace dk;

namespace {

QByteArray file_bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A client on its own machine, logging in with the serial its account got.
std::unique_ptr<test::ClientHarness> client_of(srv::test::Harness &hs, const QString &name)
{
    test::ClientHarness::Options o;
    o.connect_to_fake_server = false;
    o.port = hs.server.port();
    o.bios = QStringLiteral("BIOS-") + name;
    o.disk = QStringLiteral("DISK-") + name;
    auto h = std::make_unique<test::ClientHarness>(o);
    auto wire = hs.connect();
    const QString serial = hs.register_account(*wire, name, name + QStringLiteral("-pw"), hs.server.house_code(),
                                               QString(), o.bios, o.disk);
    if (serial.isEmpty())
        return nullptr;
    h->write_settings_serial(serial);
    return h;
}

bool log_in(test::ClientHarness &h, const QString &password)
{
    h.start();
    if (!QTest::qWaitFor([&h] { return h.windows().login->isVisible(); }, 10000))
        return false;
    QTest::keyClicks(h.windows().login->e_password, password);
    QTest::mouseClick(h.windows().login->btn_login, Qt::LeftButton);
    return QTest::qWaitFor([&h] { return h.core().dispatcher.game_data_loaded(); }, 10000);
}

bool join_fun_room(test::ClientHarness &h)
{
    h.find<QPushButton>(QStringLiteral("btn_join_game_r0"))->click();
    if (!QTest::qWaitFor([&h] { return h.windows().game_entry_confirmation->isVisible(); }, 5000))
        return false;
    QTest::mouseClick(h.windows().game_entry_confirmation->btn_continue_with_the_game, Qt::LeftButton);
    // Seated once the server's answer brought the entry.
    return QTest::qWaitFor([&h] { return !h.core().game.my_entry_id.isEmpty(); }, 5000);
}

} // namespace

class TestAvatarAndLover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_picture_and_a_lover_reach_the_other_player()
    {
        srv::test::Harness hs;
        QVERIFY(hs.started);
        auto ana = client_of(hs, QStringLiteral("ana"));
        auto bo = client_of(hs, QStringLiteral("bo"));
        QVERIFY(ana && bo);
        QVERIFY(log_in(*ana, QStringLiteral("ana-pw")));
        QVERIFY(log_in(*bo, QStringLiteral("bo-pw")));

        // Ana cuts her avatar from a photo and uploads it.
        const QString photo = ana->home() + QStringLiteral("photo.jpg");
        {
            RgbImage img{640, 480, QByteArray(640 * 480 * 3, 0)};
            for (qsizetype i = 0; i < img.pixels.size(); ++i)
                img.pixels[i] = char((i * 7) % 251);
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(encode_jpeg(img, 92));
        }
        ana->windows().main->tbtn_my_account->click();
        Tf_my_account *account = ana->windows().my_account;
        QTRY_VERIFY(account->isVisible());
        QTest::mouseClick(account->btn_set_my_avatar, Qt::LeftButton);
        Tf_set_my_avatar *editor = ana->windows().set_my_avatar;
        QVERIFY(editor->isVisible());
        ana->desktop.files.enqueue(photo);
        QTest::mouseClick(editor->btn_load_my_avatar, Qt::LeftButton);
        QTest::mouseClick(editor->btn_minimize_my_avatar, Qt::LeftButton);
        QTest::mouseClick(editor->btn_upload_my_avatar, Qt::LeftButton);
        QTRY_VERIFY(!editor->isVisible());
        const QByteArray uploaded = file_bytes(ana->core().session.avatars_folder + QStringLiteral("ana.jpg"));
        QVERIFY(!uploaded.isEmpty());
        QCOMPARE(hs.server.accounts().by_name(QStringLiteral("ana"))->avatar_digest, md5_digest(uploaded));
        QCOMPARE(account->img_my_avatar->file(), ana->core().session.avatars_folder + QStringLiteral("ana.jpg"));
        QTest::mouseClick(account->btn_cancel, Qt::LeftButton);
        QCOMPARE(ana->windows().my_dashboard->lbl_my_total_fans->text(), QStringLiteral("Total Fans: 0"));

        // Bo started as the house's fan; he leaves it for Ana.
        bo->windows().main->tbtn_my_account->click();
        Tf_my_account *bo_account = bo->windows().my_account;
        QTRY_VERIFY(bo_account->isVisible());
        bo_account->pgc_my_account->setCurrentWidget(bo_account->ts_my_lover);
        MyLoverTab *tab = bo_account->ts_my_lover;
        QCOMPARE(tab->lbl_my_lover->text(), hs.server.house_code());
        QTest::mouseClick(tab->btn_remove_my_lover, Qt::LeftButton);
        QTRY_COMPARE(tab->lbl_my_lover->text(), QStringLiteral("Not Set"));
        QTest::keyClicks(tab->e_player_name_, QStringLiteral("an a"));
        QTest::mouseClick(tab->btn_search, Qt::LeftButton);
        QTRY_COMPARE(tab->dbg_players->model()->rowCount(), 1);
        QCOMPARE(tab->dbg_players->model()->index(0, 1).data().toString(), QStringLiteral("ana"));
        // Her picture comes with the result.
        QTRY_COMPARE(tab->img_lover_avatar->file(), bo->core().session.avatars_folder + QStringLiteral("ana.jpg"));
        QTest::mouseClick(tab->btn_set_my_lover, Qt::LeftButton);
        QTRY_COMPARE(tab->lbl_my_lover->text(), QStringLiteral("ana"));
        QCOMPARE(bo->windows().roulette->lbl_my_lover_r->text(), QStringLiteral("ana"));
        QTest::mouseClick(bo_account->btn_cancel, Qt::LeftButton);
        // Ana hears of her new fan.
        QTRY_COMPARE(ana->windows().my_dashboard->lbl_my_total_fans->text(), QStringLiteral("Total Fans: 1"));
        QVERIFY(ana->windows().main->system_log->toPlainText().contains(QStringLiteral("'bo' is in LOVE with 'ana'")));

        // Bo takes the first seat of the Fun Room, then Ana: Bo's lobby shows her picture.
        QVERIFY(join_fun_room(*bo));
        QVERIFY(join_fun_room(*ana));
        const QString in_bos_cache = bo->core().session.avatars_folder + QStringLiteral("ana.jpg");
        auto shows_ana = [&] {
            for (const AvatarImage *image : bo->windows().main->findChildren<AvatarImage *>()) {
                if (image->file() == in_bos_cache)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(shows_ana());
        QCOMPARE(file_bytes(in_bos_cache), uploaded);

        // A third player, and nobody bets: the earliest ticket, Bo's, is first.
        srv::test::Player cy = hs.player(QStringLiteral("cy"));
        QCOMPARE(hs.join(cy, QStringLiteral("r0")), QStringLiteral("0"));
        const int credit = hs.server.accounts().by_name(QStringLiteral("cy"))->fun_credit;
        // Every round, up to the pause after the game.
        for (int i = 0; i < 20 && hs.server.game().pending_step() != u"announce game"; ++i) {
            QVERIFY(hs.server.advance());
            hs.settle(30);
        }
        QTRY_COMPARE(bo->core().game.room(R0).room_state, QStringLiteral("2"));
        hs.settle(100);
        // Three credits make a pool of two; Bo's two are split with Ana.
        QCOMPARE(hs.server.accounts().by_name(QStringLiteral("bo"))->fun_credit, credit + 1);
        QCOMPARE(hs.server.accounts().by_name(QStringLiteral("ana"))->fun_credit, credit + 1);
        QCOMPARE(hs.server.accounts().by_name(QStringLiteral("cy"))->fun_credit, credit);
    }
};

QTEST_MAIN(TestAvatarAndLover)
#include "test_avatar_and_lover.moc"
