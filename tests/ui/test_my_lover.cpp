// The "My Lover" tab against scripted server lines: the search field's rule,
// the results numbered by the client, the chosen row's avatar (at once or by
// the refresh timer), setting and removing the lover with its mirrors, and
// the lover-change broadcast with the fan counter and the system log.

#include "client_harness.h"

#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"
#include "core/account/lover_handlers.h"
#include "ui/account/my_account.h"
#include "ui/account/my_lover_tab.h"
#include "ui/account/rule_edit.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/my_dashboard.h"
#include "ui/session/main_window.h"
#include "ui/table/roulette_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/status_panels.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace dk;

namespace {

// Fills an 8x8 RGB image, 8*8*3 = 192 bytes all set to the shade, and encodes it at quality 80.
// Two shades give two different byte arrays, so their md5 digests tell the players apart.
QByteArray tiny_jpeg(char shade)
{
    return encode_jpeg(RgbImage{8, 8, QByteArray(8 * 8 * 3, shade)}, 80);
}

// Builds a download reply in the form the client reads: the player name between player_name tags,
// then the picture encoded by encode_avatar_text between avatar tags.
QString download_line(const QString &name, const QByteArray &jpeg)
{
    return QStringLiteral("qz_download_avatar_responce&<player_name>") + name + QStringLiteral("</player_name><avatar>") +
           encode_avatar_text(jpeg) + QStringLiteral("</avatar>");
}

// Wraps each record in tags numbered from 1 and joins its fields with '~'. For example,
// {{"a","b"},{"c"}} gives {1}a~b{/1}{2}c{/2}.
QString records(const QList<QStringList> &values)
{
    QString out;
    for (qsizetype k = 0; k < values.size(); ++k)
        out += QStringLiteral("{%1}").arg(k + 1) + values[k].join(u'~') + QStringLiteral("{/%1}").arg(k + 1);
    return out;
}

// Keeps only the part after the last '/', so the checks do not depend on where the harness keeps
// its home folder.
QString file_name(const AvatarImage *image)
{
    return image->file().section(u'/', -1);
}

struct LoverTab {
    // Sets up the harness in order: connection, logged-in player with the id later seen in the set
    // and remove requests, game data marked loaded, then My Account shown on its My Lover tab.
    LoverTab()
    {
        h.connect_only();
        h.pretend_logged_in(QStringLiteral("anna"), QStringLiteral("8812"));
        h.core().dispatcher.set_game_data_loaded();
        a = h.windows().my_account;
        a->show();
        a->pgc_my_account->setCurrentWidget(a->ts_my_lover);
        t = a->ts_my_lover;
    }

    // Searches and answers with the given records and count text.
    void search(const QString &text, const QList<QStringList> &found, const QString &count_text)
    {
        t->e_player_name_->setText(text);
        // The reply is queued before the click, so it is ready when the request comes. Its fields
        // are the record count, then the records (or '`' when there are none), then the count text
        // the status panel shows.
        h.server.respond(QStringLiteral("qz_get_players&"),
                         QStringList{QStringLiteral("qz_get_players_responce&%1&%2&%3")
                                         .arg(found.size())
                                         .arg(found.isEmpty() ? QStringLiteral("`") : records(found), count_text)});
        QTest::mouseClick(t->btn_search, Qt::LeftButton);
        // QTRY_VERIFY polls until the search button is enabled again, which the tests take as the
        // reply having been handled.
        QTRY_VERIFY(t->btn_search->isEnabled());
    }

    QString cell(int row, int column) const { return t->dbg_players->model()->index(row, column).data().toString(); }

    test::ClientHarness h;
    Tf_my_account *a = nullptr;
    MyLoverTab *t = nullptr;
};

} // namespace

class TestMyLover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_search_field_and_the_results()
    {
        LoverTab l;
        MyLoverTab *t = l.t;
        // A fresh tab shows the set page, an unknown result count, an empty field that is not
        // valid, search disabled, no set button and the dnla.jpg picture.
        QCOMPARE(t->ntbk_my_lover->currentWidget(), t->page_set_my_lover);
        QCOMPARE(t->sb_my_lover->panel(0), QStringLiteral("Results: ?"));
        QCOMPARE(t->sb_my_lover->panel(1), QStringLiteral("My Lover - Who do I LOVE?"));
        QVERIFY(!t->e_player_name_->valid());
        QVERIFY(!t->btn_search->isEnabled());
        QVERIFY(!t->btn_set_my_lover->isVisible());
        QCOMPARE(file_name(t->img_lover_avatar), QStringLiteral("dnla.jpg"));

        // Blanks never get in, a hyphen does; a paste loses its blanks too.
        QTest::keyClicks(t->e_player_name_, QStringLiteral("k i-m"));
        QCOMPARE(t->e_player_name_->text(), QStringLiteral("ki-m"));
        QVERIFY(t->e_player_name_->valid() && t->btn_search->isEnabled());
        // The inserted " o &x" loses its blanks and also its '&', so only "ox" is added.
        t->e_player_name_->insert(QStringLiteral(" o &x"));
        QCOMPARE(t->e_player_name_->text(), QStringLiteral("ki-mox"));
        // The core sends what is left after the same rule, whoever calls it.
        QVERIFY(l.h.core().lover_handlers->search(QStringLiteral("le e")));
        // "le e" goes out as "lee" followed by '^', the same field ending the other requests use.
        // The list is then cleared so that the search below is its first request.
        QCOMPARE(l.h.server.wait_for_request(QStringLiteral("qz_get_players&")), QStringLiteral("qz_get_players&lee^"));
        l.h.server.clear_requests();

        // The ids are the order of the records, whatever else they hold.
        const QString digest = md5_digest("x");
        // The client fills column 0 with 1, 2, 3 from the record order. The other columns take the
        // name, the fan count and the last field in turn.
        l.search(QStringLiteral("ki-m"),
                 {{QStringLiteral("kim"), QStringLiteral("`"), QStringLiteral("7"), QStringLiteral("2026-12-01")},
                  {QStringLiteral("kimberly"), digest, QStringLiteral("0"), QStringLiteral("2026-11-30")},
                  {QStringLiteral("akim"), QStringLiteral("`"), QStringLiteral("12"), QStringLiteral("2026-12-02")}},
                 QStringLiteral("3 of 12"));
        QCOMPARE(l.h.server.requests().first(), QStringLiteral("qz_get_players&ki-m^"));
        QCOMPARE(t->dbg_players->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(l.cell(row, 0), QString::number(row + 1));
        QCOMPARE(l.cell(1, 1), QStringLiteral("kimberly"));
        QCOMPARE(l.cell(2, 2), QStringLiteral("12"));
        QCOMPARE(l.cell(0, 3), QStringLiteral("2026-12-01"));
        QCOMPARE(t->dbg_players->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Fans"));
        QCOMPARE(t->sb_my_lover->panel(0), QStringLiteral("Results: 3 of 12"));
        QVERIFY(t->btn_set_my_lover->isVisible());
        QCOMPARE(t->dbg_players->currentIndex().row(), 0);
        // Only the player with a digest was asked for.
        QTRY_COMPARE(l.h.server.requests_starting_with(QStringLiteral("qz_download_avatar&")),
                     QStringList{"qz_download_avatar&kimberly^"});

        // Nothing found: the empty picture, no choice.
        l.search(QStringLiteral("zz"), {}, QStringLiteral("0"));
        // An empty list goes out as '`' with count 0. The table empties, the set button hides and
        // the picture falls back to dnla.jpg.
        QCOMPARE(t->dbg_players->model()->rowCount(), 0);
        QVERIFY(!t->btn_set_my_lover->isVisible());
        QCOMPARE(t->sb_my_lover->panel(0), QStringLiteral("Results: 0"));
        QCOMPARE(file_name(t->img_lover_avatar), QStringLiteral("dnla.jpg"));
    }

    // Eleven records put {11} and {/11} beside tags that begin the same way, {1} and {/1}. The
    // first and last rows must still hold their own names and ids.
    void records_one_and_eleven_keep_apart()
    {
        LoverTab l;
        QList<QStringList> found;
        for (int k = 1; k <= 11; ++k)
            found.append({QStringLiteral("p%1").arg(k), QStringLiteral("`"), QStringLiteral("0"), QStringLiteral("-")});
        l.search(QStringLiteral("p"), found, QStringLiteral("11"));
        QCOMPARE(l.t->dbg_players->model()->rowCount(), 11);
        QCOMPARE(l.cell(0, 1), QStringLiteral("p1"));
        QCOMPARE(l.cell(10, 1), QStringLiteral("p11"));
        QCOMPARE(l.cell(10, 0), QStringLiteral("11"));
    }

    void the_chosen_row_shows_its_avatar()
    {
        LoverTab l;
        MyLoverTab *t = l.t;
        const QByteArray kims = tiny_jpeg(0x20);
        const QByteArray lees = tiny_jpeg(0x70);
        // Only the second player's picture is stored in advance. Selecting that row shows it at
        // once, while the third player's must wait for a download.
        l.h.core().avatars.store_download(download_line(QStringLiteral("kim"), kims));
        l.search(QStringLiteral("e"),
                 {{QStringLiteral("nobody"), QStringLiteral("`"), QStringLiteral("0"), QStringLiteral("-")},
                  {QStringLiteral("kim"), md5_digest(kims), QStringLiteral("1"), QStringLiteral("-")},
                  {QStringLiteral("lee"), md5_digest(lees), QStringLiteral("1"), QStringLiteral("-")}},
                 QStringLiteral("3"));
        // The first row is current after the search. With '`' as its digest it shows dla.jpg, not
        // the dnla.jpg of an empty list, and no refresh is pending.
        QCOMPARE(file_name(t->img_lover_avatar), QStringLiteral("dla.jpg"));
        QVERIFY(!t->player_avatar_need_refresh_timer->isActive());
        t->dbg_players->selectRow(1);
        QCOMPARE(file_name(t->img_lover_avatar), QStringLiteral("kim.jpg"));
        QVERIFY(!t->player_avatar_need_refresh_timer->isActive());
        // Lee's picture is on its way: the timer looks again.
        t->dbg_players->selectRow(2);
        // The third player's picture is not stored, so the timer starts and the previous picture
        // stays. Once the download line below arrives, the picture changes and the timer stops.
        QVERIFY(t->player_avatar_need_refresh_timer->isActive());
        QCOMPARE(file_name(t->img_lover_avatar), QStringLiteral("kim.jpg"));
        l.h.server.send_line(download_line(QStringLiteral("lee"), lees));
        QTRY_COMPARE(file_name(t->img_lover_avatar), QStringLiteral("lee.jpg"));
        QVERIFY(!t->player_avatar_need_refresh_timer->isActive());
        // A browsed player is not the lover: the lover mirrors stay as they were.
        QCOMPARE(file_name(l.h.windows().game_entry_confirmation->img_my_lover_avatar), QStringLiteral("dnla.jpg"));
    }

    void set_and_remove_the_lover()
    {
        LoverTab l;
        MyLoverTab *t = l.t;
        const QByteArray kims = tiny_jpeg(0x20);
        l.search(QStringLiteral("kim"),
                 {{QStringLiteral("akim"), QStringLiteral("`"), QStringLiteral("0"), QStringLiteral("-")},
                  {QStringLiteral("kim"), md5_digest(kims), QStringLiteral("4"), QStringLiteral("-")}},
                 QStringLiteral("2"));
        t->dbg_players->selectRow(1);
        // The reply is queued first. The request carries the logged-in id from the fixture, the
        // chosen name and that row's digest, each followed by '^'.
        l.h.server.respond(QStringLiteral("qz_set_my_lover&"), QStringList{QStringLiteral("qz_set_my_lover_responce&kim")});
        QTest::mouseClick(t->btn_set_my_lover, Qt::LeftButton);
        QCOMPARE(l.h.server.wait_for_request(QStringLiteral("qz_set_my_lover&")),
                 QStringLiteral("qz_set_my_lover&8812^kim^") + md5_digest(kims) + u'^');
        // Waiting on the label covers the reply. After it, the tab is on the lover page and the
        // roulette and entry confirmation windows show the name.
        QTRY_COMPARE(t->lbl_my_lover->text(), QStringLiteral("kim"));
        QCOMPARE(t->ntbk_my_lover->currentWidget(), t->page_show_my_lover);
        // This compares pointers: the account window and the tab share one label, so there is no
        // second copy to update.
        QCOMPARE(l.a->lbl_my_lover, t->lbl_my_lover);
        QCOMPARE(l.h.windows().roulette->lbl_my_lover_r->text(), QStringLiteral("kim"));
        QCOMPARE(l.h.windows().game_entry_confirmation->lbl_my_lover->text(), QStringLiteral("kim"));
        QCOMPARE(file_name(t->img_my_lover_avatar), QStringLiteral("dla.jpg"));
        // The lover's picture arrives: the tab and the lover mirrors show it.
        l.h.server.send_line(download_line(QStringLiteral("kim"), kims));
        QTRY_COMPARE(file_name(t->img_my_lover_avatar), QStringLiteral("kim.jpg"));
        QCOMPARE(file_name(l.h.windows().game_entry_confirmation->img_my_lover_avatar), QStringLiteral("kim.jpg"));
        // Leaving and coming back keeps the lover's page.
        l.a->pgc_my_account->setCurrentWidget(l.a->ts_my_profile);
        l.a->pgc_my_account->setCurrentWidget(t);
        QCOMPARE(t->ntbk_my_lover->currentWidget(), t->page_show_my_lover);

        // Anything but the empty marker removes nothing.
        l.h.server.respond(QStringLiteral("qz_remove_my_lover&"),
                           QStringList{QStringLiteral("qz_remove_my_lover_responce&kim")});
        // The queued reply names a player instead of '`', so after the request the lover, the page
        // and the results all stay. qWait gives the reply time to arrive, since there is no change
        // to wait for.
        QTest::mouseClick(t->btn_remove_my_lover, Qt::LeftButton);
        QCOMPARE(l.h.server.wait_for_request(QStringLiteral("qz_remove_my_lover&")),
                 QStringLiteral("qz_remove_my_lover&8812^"));
        QTest::qWait(50);
        QCOMPARE(t->lbl_my_lover->text(), QStringLiteral("kim"));
        QCOMPARE(t->dbg_players->model()->rowCount(), 2);

        // The '`' reply resets everything at once. The label becomes "Not Set", the mirrors show
        // "-", the tab goes back to the set page, the results, field and count are reset, and both
        // pictures return to dnla.jpg.
        l.h.server.send_line(QStringLiteral("qz_remove_my_lover_responce&`"));
        QTRY_COMPARE(t->lbl_my_lover->text(), QStringLiteral("Not Set"));
        QCOMPARE(l.h.windows().roulette->lbl_my_lover_r->text(), QStringLiteral("-"));
        QCOMPARE(l.h.windows().game_entry_confirmation->lbl_my_lover->text(), QStringLiteral("-"));
        QCOMPARE(t->ntbk_my_lover->currentWidget(), t->page_set_my_lover);
        QCOMPARE(t->dbg_players->model()->rowCount(), 0);
        QVERIFY(t->e_player_name_->text().isEmpty() && !t->btn_search->isEnabled());
        QCOMPARE(t->sb_my_lover->panel(0), QStringLiteral("Results: ?"));
        QCOMPARE(file_name(t->img_lover_avatar), QStringLiteral("dnla.jpg"));
        QCOMPARE(file_name(l.h.windows().game_entry_confirmation->img_my_lover_avatar), QStringLiteral("dnla.jpg"));
    }

    // Each record reads who~new lover~old lover, with '`' as empty, and total_fans starts at 3. A
    // new lover equal to the logged-in player gives 4, an old one equal to it gives 2, and other
    // names leave 3. With only one lover set, LOVE or SINGLE is logged, and a quote inside a name
    // is doubled. With both set, nothing is logged and the count stays.
    void lover_changes_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("fans");
        QTest::newRow("a new fan") << "zoe~anna~`" << "'zoe' is in LOVE with 'anna'" << 4;
        QTest::newRow("someone else's fan") << "zoe~kim~`" << "'zoe' is in LOVE with 'kim'" << 3;
        QTest::newRow("a fan leaves") << "zoe~`~anna" << "'zoe' is SINGLE" << 2;
        QTest::newRow("single from another") << "o'neil~`~kim" << "'o''neil' is SINGLE" << 3;
        QTest::newRow("changed lovers") << "zoe~kim~anna" << "" << 3;
    }
    void lover_changes()
    {
        QFETCH(QString, record);
        QFETCH(QString, logged);
        QFETCH(int, fans);
        LoverTab l;
        l.h.core().game.dashboard.total_fans = 3;
        QPlainTextEdit *log = l.h.windows().main->system_log;
        // The log is seeded so that a row logging nothing leaves "before" as its last line.
        log->setPlainText(QStringLiteral("before"));
        l.h.server.send_line(QStringLiteral("qz_broadcast_change_lover_events&1&{1}") + record + QStringLiteral("{/1}"));
        QTRY_COMPARE(l.h.windows().my_dashboard->lbl_my_total_fans->text(), QStringLiteral("Total Fans: %1").arg(fans));
        QCOMPARE(l.h.core().game.dashboard.total_fans, fans);
        QCOMPARE(log->toPlainText().split(u'\n').last(), logged.isEmpty() ? QStringLiteral("before") : logged);
        // The lover tab's own record is not the broadcast's business.
        QCOMPARE(l.t->lbl_my_lover->text(), QStringLiteral("Not Set"));
    }

    void the_system_log_keeps_its_last_200_lines()
    {
        LoverTab l;
        QList<QStringList> changes;
        for (int k = 1; k <= 210; ++k)
            changes.append({QStringLiteral("p%1").arg(k), QStringLiteral("anna"), QStringLiteral("`")});
        // Each of the 210 records makes the logged-in player someone's new lover, so each logs a
        // line. With 200 lines kept, the first ten (p1 to p10) drop out and p11 comes first.
        l.h.server.send_line(QStringLiteral("qz_broadcast_change_lover_events&210&") + records(changes));
        QTRY_COMPARE(l.h.core().game.dashboard.total_fans, 210);
        const QStringList lines = l.h.windows().main->system_log->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 200);
        QCOMPARE(lines.last(), QStringLiteral("'p210' is in LOVE with 'anna'"));
        QCOMPARE(lines.first(), QStringLiteral("'p11' is in LOVE with 'anna'"));
    }
};

QTEST_MAIN(TestMyLover)
#include "test_my_lover.moc"
