/*
 * Renders the admin windows from scripted answers handed straight to the admin handlers: the games
 * history gets a two-record response, the verification window opens over twelve journaled rounds,
 * and the admin module gets per-module figures. The games and admin windows are shown before their
 * data arrives.
 */
#include "shots.h"

#include "client_harness.h"

#include "core/admin/admin_handlers.h"
#include "ui/admin/admin_module.h"
#include "ui/admin/games.h"
#include "ui/rng/game_verification_window.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace dk::shots {

namespace {

// A finished game as the history lists it: r100 in Keepers Mode, r5 in
// Dasher Mode, r10 canceled, r25 with two keepers.
QString games_answer()
{
    // Builds one keeper slot of six fields, with "`" always in the third and fifth; the nobody
    // slot also puts "`" in the name and lover fields, with zero prize and balance.
    auto keeper = [](const char *prize, const char *name, const char *lover, const char *balance) {
        return QStringList{QString::fromLatin1(prize), QString::fromLatin1(name), QStringLiteral("`"),
                           QString::fromLatin1(lover), QStringLiteral("`"), QString::fromLatin1(balance)};
    };
    const QStringList nobody = keeper("0", "`", "`", "0");
    // Five header fields, then four room blocks of 21 fields (two fields, three six-field keeper
    // slots, one trailing value), then three closing values: 5 + 84 + 3 = 92 fields.
    QStringList v{QStringLiteral("20261212-1800"), QStringLiteral("18:00:00"), QStringLiteral("214013"),
                  QStringLiteral("2531011"), QStringLiteral("1000")};
    v << QStringLiteral("2") << QStringLiteral("0") << keeper("1600", "marco", "lena", "4870")
      << keeper("1120", "kasia", "`", "4210") << keeper("480", "tom", "`", "3990") << QStringLiteral("0");
    v << QStringLiteral("2") << QStringLiteral("1") << keeper("0", "dora", "felix", "5015") << nobody << nobody
      << QStringLiteral("160");
    v << QStringLiteral("3") << QStringLiteral("0") << nobody << nobody << nobody << QStringLiteral("0");
    v << QStringLiteral("2") << QStringLiteral("0") << keeper("300", "ivo", "`", "2650")
      << keeper("210", "nina", "ivo", "2400") << nobody << QStringLiteral("0");
    v << QStringLiteral("2000") << QStringLiteral("5000") << QStringLiteral("300");
    // The second record differs from the first only in its id and time fields.
    QStringList second = v;
    second[0] = QStringLiteral("20261212-1830");
    second[1] = QStringLiteral("18:30:00");
    // Each record's fields are joined with ~ and wrapped in {n}...{/n}; the count 2 comes both
    // after the message name and at the end.
    return QStringLiteral("qz_get_games_responce&2&{1}") + v.join(u'~') + QStringLiteral("{/1}{2}") +
           second.join(u'~') + QStringLiteral("{/2}&2");
}

} // namespace

void scenes_admin(Shots &shots)
{
    test::ClientHarness h;
    h.pretend_logged_in(QStringLiteral("anna"));
    ClientCore &c = h.core();
    AdminHandlers &admin = *c.admin_handlers;

    Tf_games *games = h.windows().games;
    games->show();
    admin.games.on_response(games_answer());
    shots.save(games, QStringLiteral("games_by_date"));

    // The game was watched: its first rounds landed as published.
    const QString game_id = QStringLiteral("20261212-1800");
    for (int round = 1; round <= 12; ++round) {
        static const int numbers[] = {11, 7, 24, 15, 29, 3, 12, 13, 12, 22, 31, 25};
        // round runs from 1 to 12, so numbers[round - 1] starts at index 0: round 1 records 11 and
        // round 12 records 25.
        admin.journal.record_round(game_id, round, QString::number(numbers[round - 1]));
    }
    games->btn_verify_game->click();
    shots.save(h.windows().game_verification, QStringLiteral("games_verify"));
    h.windows().game_verification->close();
    games->close();

    Tf_admin_module *window = h.windows().admin;
    window->show();
    QStringList fields{QStringLiteral("qz_get_srs_data_responce")};
    for (int id = 1; id <= kSrsModules; ++id) {
        // For id 1 this gives count 37, average 0.350 and total 12.950; for id 7 it gives 19,
        // 0.050 and 0.950.
        const int count = (id * 37) % 240;
        const double average = 0.05 + (id % 7) * 0.3;
        fields << QString::number(count) << QString::number(average, 'f', 3)
               << QString::number(count * average, 'f', 3);
    }
    fields << QStringLiteral("08:00:00") << QStringLiteral("08:00:20") << QStringLiteral("3612");
    admin.srs.on_response(fields.join(u'&'));
    // Stopped after the scripted figures are in, so the timer cannot fire before the picture is
    // taken.
    window->srs_timer->stop();
    shots.save(window, QStringLiteral("admin_srs"));
}

} // namespace dk::shots
