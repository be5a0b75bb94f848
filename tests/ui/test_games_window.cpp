// Games By Date against scripted answers: the request, the grid, the room
// pages and places of the selected game, its caption, the pictures asked for
// once, and the search held back during rounds.

#include "game_session.h"

#include "core/account/avatar_codec.h"
#include "core/admin/admin_handlers.h"
#include "ui/admin/games.h"
#include "ui/widgets/avatar_image.h"

#include <QDateEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

using namespace dk;
using namespace dk::test;

namespace {

// One keeper's six values in a games record. "`" marks an empty name or digest, and "0" an empty
// amount.
struct Keeper {
    QString winnings = QStringLiteral("0");
    QString player = QStringLiteral("`");
    QString player_digest = QStringLiteral("`");
    QString lover = QStringLiteral("`");
    QString lover_digest = QStringLiteral("`");
    QString balance = QStringLiteral("0");
};

// One room in a games record. Status 3 shows no game even when keeper values are filled, status 2
// shows the end the mode selects (0 for keepers, 1 for dasher), and dasher is the Dasher prize.
struct Room {
    QString status = QStringLiteral("3");
    QString mode = QStringLiteral("0");
    std::array<Keeper, 3> keepers;
    QString dasher = QStringLiteral("0");
};

// The 92 values of one game; rooms given as r5, r10, r25, r100.
QStringList game_values(const QString &id, const QString &start, const std::array<Room, 4> &rooms)
{
    QStringList v{id, start, QStringLiteral("214013"), QStringLiteral("2531011"), QStringLiteral("1000")};
    for (int i : {3, 0, 1, 2}) { // the server writes r100, r5, r10, r25
        const Room &r = rooms[std::size_t(i)];
        v << r.status << r.mode;
        for (const Keeper &k : r.keepers)
            v << k.winnings << k.player << k.player_digest << k.lover << k.lover_digest << k.balance;
        v << r.dasher;
    }
    // These three values appear in the caption as Keepers Mode, Dasher Mode and Rounds.
    v << QStringLiteral("2000") << QStringLiteral("5000") << QStringLiteral("300");
    return v;
}

// A single digest shared by every named player, so repeated names can be checked for repeated
// picture requests.
const QString kDigest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

} // namespace

// Each slot is one Qt Test case with its own GameSession. The late-picture case runs once per data
// row.
class TestGamesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_day_without_games()
    {
        GameSession s;
        QVERIFY(s.ok);
        Tf_games &w = *s.h.windows().games;
        w.show();
        // Before any search the caption is upper-case, and the status shows "-" for no count.
        QCOMPARE(w.windowTitle(), QStringLiteral("GAMES BY DATE"));
        QCOMPARE(w.sb_games->panel(0), QStringLiteral("Games: -"));
        QCOMPARE(w.dtpk_games_date->date(), QDate::currentDate());
        QCOMPARE(w.dtpk_games_date->maximumDate(), QDate::currentDate());

        w.dtpk_games_date->setDate(QDate(2026, 3, 9));
        QTest::mouseClick(w.btn_search_games, Qt::LeftButton);
        // The request carries the chosen date in year-month-day form.
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_get_games&")), QStringLiteral("qz_get_games&2026-03-09^"));
        // The button stays disabled until the answer comes, so a second search cannot overlap the
        // first.
        QVERIFY(!w.btn_search_games->isEnabled());

        // Zero games, "`" for the empty list, and a count of 0.
        QVERIFY(s.play(QStringLiteral("qz_get_games_responce&0&`&0")));
        QVERIFY(w.btn_search_games->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Games By Date"));
        QCOMPARE(w.sb_games->panel(0), QStringLiteral("Results Count: 0"));
        QCOMPARE(w.dbg_games->model()->rowCount(), 0);
        for (const QString code : {"r5", "r10", "r25", "r100"})
            QCOMPARE(w.findChild<QStackedWidget *>(QStringLiteral("ntbk_game_info_%1_").arg(code))
                         ->currentWidget()->objectName(),
                     QStringLiteral("no_game"));
    }

    void a_day_of_games_shows_each_room_as_it_ended()
    {
        GameSession s;
        QVERIFY(s.ok);
        // Writes the default pictures the avatar places fall back on.
        s.write_default_pictures();
        Tf_games &w = *s.h.windows().games;
        w.show();

        std::array<Room, 4> first;
        // r5 was canceled although its values are filled.
        first[0].keepers[0] = {QStringLiteral("40"), QStringLiteral("zed"), kDigest, QStringLiteral("`"),
                               QStringLiteral("`"), QStringLiteral("2100")};
        // r10 in Keepers Mode, without a third keeper; bob's lover is ann.
        first[1].status = QStringLiteral("2");
        first[1].keepers[0] = {QStringLiteral("60.5"), QStringLiteral("bob"), kDigest, QStringLiteral("ann"), kDigest,
                               QStringLiteral("2600")};
        first[1].keepers[1] = {QStringLiteral("42"), QStringLiteral("ann"), kDigest, QStringLiteral("`"),
                               QStringLiteral("`"), QStringLiteral("2300")};
        // r25 in Dasher Mode with nobody in place 1.
        first[2].status = QStringLiteral("2");
        first[2].mode = QStringLiteral("1");
        first[2].dasher = QStringLiteral("120");
        // r100 in Keepers Mode, bob again with the same picture.
        first[3].status = QStringLiteral("2");
        first[3].keepers[0] = {QStringLiteral("800"), QStringLiteral("bob"), kDigest, QStringLiteral("`"),
                               QStringLiteral("`"), QStringLiteral("3100")};
        std::array<Room, 4> second;
        second[3].status = QStringLiteral("2");
        second[3].mode = QStringLiteral("1");
        second[3].keepers[0] = first[3].keepers[0];
        second[3].dasher = QStringLiteral("1000");

        const QList<QStringList> games = {game_values(QStringLiteral("G-1"), QStringLiteral("10:00:00"), first),
                                          game_values(QStringLiteral("G-2"), QStringLiteral("11:30:00"), second)};
        // Requests are cleared so that only the picture requests this answer causes are counted
        // below.
        s.h.server.clear_requests();
        QVERIFY(s.play(QStringLiteral("qz_get_games_responce&2&") + record_list(games) + QStringLiteral("&2")));

        QCOMPARE(w.sb_games->panel(0), QStringLiteral("Results Count: 2"));
        QCOMPARE(w.dbg_games->model()->rowCount(), 2);
        // The first column numbers rows from 1, so row index 1 shows 2.
        QCOMPARE(w.dbg_games->model()->index(1, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(w.dbg_games->model()->index(1, 1).data().toString(), QStringLiteral("11:30:00"));
        QCOMPARE(w.dbg_games->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Game Start"));
        // The first game is selected by default, and its values fill the caption.
        QCOMPARE(w.windowTitle(), QStringLiteral("Game Id: G-1 / Keepers Mode: 2000 / Dasher Mode: 5000 / Rounds: "
                                                 "300 / K1: 214013 / K2: 2531011 / Rand Seed: 1000"));

        auto page = [&](const char *code) {
            return w.findChild<QStackedWidget *>(QStringLiteral("ntbk_game_info_%1_").arg(QLatin1String(code)))
                ->currentWidget()
                ->objectName();
        };
        auto text = [&](const QString &name) { return w.findChild<QLabel *>(name)->text(); };
        auto picture = [&](const QString &name) { return w.findChild<AvatarImage *>(name)->file(); };
        QCOMPARE(page("r5"), QStringLiteral("no_game"));
        QCOMPARE(page("r10"), QStringLiteral("keepers"));
        QCOMPARE(page("r25"), QStringLiteral("dasher"));
        QCOMPARE(page("r100"), QStringLiteral("keepers"));
        QCOMPARE(text(QStringLiteral("lbl_winnings_kp1_r10_")), QStringLiteral("Keeper 1: 60.5 tokens"));
        QCOMPARE(text(QStringLiteral("lbl_balance_kp1_r10_")), QStringLiteral("bob - 2600"));
        QCOMPARE(text(QStringLiteral("lbl_lover_kp1_r10_")), QStringLiteral("ann"));
        // A named player whose picture has not arrived shows dpa.jpg, and a named lover shows
        // dla.jpg. An empty place shows dnpa.jpg or dnla.jpg.
        QCOMPARE(picture(QStringLiteral("img_player_avatar_kp1_r10_")), s.h.home() + QStringLiteral("dpa.jpg"));
        QCOMPARE(picture(QStringLiteral("img_lover_avatar_kp1_r10_")), s.h.home() + QStringLiteral("dla.jpg"));
        QCOMPARE(text(QStringLiteral("lbl_winnings_kp3_r10_")), QStringLiteral("Keeper 3: 0 tokens"));
        // An empty keeper shows "-" as its balance, while its prize still reads 0 tokens.
        QCOMPARE(text(QStringLiteral("lbl_balance_kp3_r10_")), QStringLiteral("-"));
        QCOMPARE(picture(QStringLiteral("img_player_avatar_kp3_r10_")), s.h.home() + QStringLiteral("dnpa.jpg"));
        QCOMPARE(picture(QStringLiteral("img_lover_avatar_kp3_r10_")), s.h.home() + QStringLiteral("dnla.jpg"));
        // The Dasher page repeats keeper 1, here nobody.
        QCOMPARE(text(QStringLiteral("lbl_winnings_ds_r25_")), QStringLiteral("Dasher: 120 tokens"));
        QCOMPARE(text(QStringLiteral("lbl_balance_ds_r25_")), QStringLiteral("-"));
        QCOMPARE(text(QStringLiteral("lbl_lover_ds_r25_")), QStringLiteral("-"));
        QCOMPARE(picture(QStringLiteral("img_player_avatar_ds_r25_")), s.h.home() + QStringLiteral("dnpa.jpg"));
        QCOMPARE(w.findChild<AvatarImage *>(QStringLiteral("img_player_avatar_kp1_r10_"))->shape()->form(),
                 AvatarShape::Form::Circle);

        // One picture request per player and digest, however often named.
        s.h.server.wait_for_request(QStringLiteral("qz_download_avatar&ann^"), 2000);
        QTest::qWait(50);
        const QStringList downloads = s.h.server.requests_starting_with(QStringLiteral("qz_download_avatar&"));
        // bob is named in r10 and r100 with one digest and is asked for once. zed is asked for
        // although his room, r5, shows no game.
        QCOMPARE(downloads.count(QStringLiteral("qz_download_avatar&bob^")), 1);
        QCOMPARE(downloads.count(QStringLiteral("qz_download_avatar&ann^")), 1);
        QCOMPARE(downloads.count(QStringLiteral("qz_download_avatar&zed^")), 1);
        QCOMPARE(downloads.size(), 3);

        // The second game: only r100 changes its page; nothing is asked again.
        w.dbg_games->setCurrentIndex(w.dbg_games->model()->index(1, 0));
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Game Id: G-2 / ")));
        QCOMPARE(page("r100"), QStringLiteral("dasher"));
        QCOMPARE(page("r5"), QStringLiteral("no_game"));
        QCOMPARE(page("r25"), QStringLiteral("no_game"));
        QCOMPARE(text(QStringLiteral("lbl_balance_ds_r100_")), QStringLiteral("bob - 3100"));
        QCOMPARE(text(QStringLiteral("lbl_winnings_ds_r100_")), QStringLiteral("Dasher: 1000 tokens"));
        QTest::qWait(50);
        QCOMPARE(s.h.server.requests_starting_with(QStringLiteral("qz_download_avatar&")).size(), 3);
    }

    void records_too_short_are_left_out()
    {
        GameSession s;
        QVERIFY(s.ok);
        Tf_games &w = *s.h.windows().games;
        // Removing the last value leaves 91, one short of a full record.
        QStringList shortened = game_values(QStringLiteral("G-9"), QStringLiteral("09:00:00"), {});
        shortened.removeLast();
        QVERIFY(s.play(QStringLiteral("qz_get_games_responce&1&") + record_list({shortened}) + QStringLiteral("&1")));
        // The record is dropped even though the answer's count said 1.
        QCOMPARE(w.dbg_games->model()->rowCount(), 0);
        QCOMPARE(w.sb_games->panel(0), QStringLiteral("Results Count: 0"));
    }

    // A picture that arrives later fills its places and leaves the caption
    // as it stands: the selected game's, or the round's notice.
    void a_late_picture_leaves_the_caption_data()
    {
        QTest::addColumn<bool>("round_open");
        QTest::newRow("between rounds") << false;
        QTest::newRow("during a round") << true;
    }
    void a_late_picture_leaves_the_caption()
    {
        QFETCH(bool, round_open);
        GameSession s;
        QVERIFY(s.ok);
        s.write_default_pictures();
        Tf_games &w = *s.h.windows().games;
        // A loaded game is needed so that a round start can be played below.
        QVERIFY(s.play(LoadGameLine{}.line()));
        w.show();
        std::array<Room, 4> rooms;
        rooms[3].status = QStringLiteral("2");
        rooms[3].keepers[0] = {QStringLiteral("800"), QStringLiteral("bob"), kDigest, QStringLiteral("`"),
                               QStringLiteral("`"), QStringLiteral("3100")};
        QVERIFY(s.play(QStringLiteral("qz_get_games_responce&1&") +
                       record_list({game_values(QStringLiteral("G-7"), QStringLiteral("10:00:00"), rooms)}) +
                       QStringLiteral("&1")));
        if (round_open)
            QVERIFY(s.play(QStringLiteral("qz_round_start&4")));
        // The caption is taken after the optional round start, so it is the round notice or the
        // game's caption.
        const QString caption = w.windowTitle();
        QVERIFY(caption.contains(round_open ? QStringLiteral("Search functionality")
                                            : QStringLiteral("K1: 214013 / K2: 2531011 / Rand Seed: 1000")));
        auto *picture = w.findChild<AvatarImage *>(QStringLiteral("img_player_avatar_kp1_r100_"));
        QCOMPARE(picture->file(), s.h.home() + QStringLiteral("dpa.jpg"));

        QImage bob(16, 16, QImage::Format_RGB32);
        bob.fill(Qt::red);
        // The answer names bob and carries the picture encoded as JPEG and then as avatar text.
        QVERIFY(s.play(QStringLiteral("qz_download_avatar_responce&<player_name>bob</player_name><avatar>") +
                       encode_avatar_text(encode_jpeg_picture(bob)) + QStringLiteral("</avatar>")));
        // The downloaded picture is stored under the avatars folder by player name and replaces
        // the default in bob's place.
        QCOMPARE(picture->file(), s.h.core().session.avatars_folder + QStringLiteral("bob.jpg"));
        QCOMPARE(w.windowTitle(), caption);
    }

    void no_search_during_a_round()
    {
        GameSession s;
        QVERIFY(s.ok);
        Tf_games &w = *s.h.windows().games;
        QVERIFY(s.play(LoadGameLine{}.line()));
        QVERIFY(s.play(QStringLiteral("qz_round_start&4")));
        // While a round's bets are open, the caption carries the notice and the search button is
        // disabled.
        QCOMPARE(w.windowTitle(), QStringLiteral("Games By Date | Search functionality will become available once "
                                                 "optimal server conditions are detected."));
        QVERIFY(!w.btn_search_games->isEnabled());
        // The round's stop restores both the plain caption and the button.
        QVERIFY(s.play(QStringLiteral("qz_round_stop&4&17")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Games By Date"));
        QVERIFY(w.btn_search_games->isEnabled());
    }
};

QTEST_MAIN(TestGamesWindow)
#include "test_games_window.moc"
