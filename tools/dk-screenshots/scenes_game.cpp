// The lobby with running rooms, a room's tab, the table before the game and
// while it closes by itself, the dashboard and the entry confirmation.

#include "shots.h"

#include "client_harness.h"
#include "game_lines.h"

#include "core/game/game_handlers.h"
#include "core/game/game_state.h"
#include "core/game/table_clock.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/my_dashboard.h"
#include "ui/game/rooms_view.h"
#include "ui/session/main_window.h"
#include "ui/table/roulette_window.h"

#include "ui/widgets/picture.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTabWidget>

namespace dk::shots {

namespace {

// Dispatches one line as if received, then processes pending events so the windows update before
// the next line or picture.
void play(test::ClientHarness &h, const QString &line)
{
    h.core().dispatcher.dispatch_line(line);
    QApplication::processEvents();
}

// Plain stand-ins for the default pictures, so the places do not show black.
void write_default_pictures(const QString &folder)
{
    // Four 64x64 pictures, each saved under the file name listed beside its colour.
    const std::array<std::pair<const char *, QColor>, 4> pictures = {{{"dpa.jpg", QColor(0x5b, 0x8d, 0xd6)},
                                                                      {"dla.jpg", QColor(0xd6, 0x5b, 0x9a)},
                                                                      {"dnpa.jpg", QColor(0x44, 0x44, 0x44)},
                                                                      {"dnla.jpg", QColor(0x33, 0x33, 0x33)}}};
    for (const auto &[file, colour] : pictures) {
        QImage img(64, 64, QImage::Format_RGB32);
        // The background is the colour darkened by a factor of 1.6, with two ellipses in the full
        // colour on top; the lower ellipse reaches y = 76 and is cut off at the 64-pixel edge.
        img.fill(colour.darker(160));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(20, 8, 24, 24));
        p.drawEllipse(QRectF(8, 36, 48, 40));
        p.end();
        // The file name is appended to folder as is, so folder must end with a separator.
        QFile out(folder + QString::fromLatin1(file));
        // A file that cannot be opened is skipped without any report.
        if (out.open(QIODevice::WriteOnly))
            out.write(encode_jpeg_picture(img));
    }
}

void fill_rooms(test::ClientHarness &h)
{
    const QStringList names = {"anna", "bob", "cy", "dee", "eli", "fay", "gus", "hal", "ivy", "jon", "kim", "lou"};
    QList<QStringList> players;
    const std::array<QString, kRoomCount> codes = {"r0", "r5", "r10", "r25", "r100"};
    for (int room = 0; room < kRoomCount; ++room) {
        // Room r gets 4 + 2r players, 4 up to 12, the same counts given to load.players below.
        for (int i = 0; i < 4 + 2 * room; ++i) {
            // Names wrap around the twelve in the list and carry the room index, so room 3's first
            // player is dee3.
            const QString name = names[(i + room) % names.size()] + QString::number(room);
            // Balance is 1700 + 97 * ((i * 7 + room) % 9), between 1700 and 2476. Players with i =
            // 0, 3, 6, 9 get amy as the last field; the others get `.
            players << test::player_record(name, codes[std::size_t(room)], 1700 + 97 * ((i * 7 + room) % 9),
                                           i % 3 == 0 ? QStringLiteral("amy") : QStringLiteral("`"));
        }
    }
    play(h, test::broadcast(QStringLiteral("qz_broadcast_game_players"), players));
}

} // namespace

void scenes_game(Shots &shots)
{
    {
        // Each block builds its own harness, so the lobby's state never reaches the table scene in
        // the second block.
        test::ClientHarness h;
        h.pretend_logged_in();
        h.core().session.application_folder = h.home();
        write_default_pictures(h.home());
        Tf_main *main = h.windows().main;
        main->setEnabled(true);
        main->resize(1220, 820);

        test::LoadGameLine load;
        load.states = {"1", "1", "1", "1", "1"};
        load.players = {4, 6, 8, 10, 12};
        load.tickets = {4, 6, 8, 10, 12};
        load.round = 12;
        load.phase = 1;
        play(h, load.line());
        fill_rooms(h);
        // Thirteen stop lines for round 11, then the winners sequence and the start of round 12,
        // finished with one manual clock tick before the lobby pictures.
        for (const char *n : {"17", "0", "4", "32", "11", "36", "8", "21", "2", "13", "5", "26", "30"})
            play(h, QStringLiteral("qz_round_stop&11&") + QString::fromLatin1(n));
        play(h, QStringLiteral("qz_before_round_winners&11"));
        play(h, test::broadcast(QStringLiteral("qz_broadcast_round_winners"),
                                {test::win_record("bob3", "r25", 350, 2450), test::win_record("cy2", "r10", 70, 1870)}));
        play(h, QStringLiteral("qz_after_round_winners&11"));
        play(h, QStringLiteral("qz_round_start&12"));
        h.core().game_handlers->clock().round_tick();
        main->rooms->pgc_rooms->setCurrentWidget(main->rooms->ts_all_rooms);
        shots.save(main, QStringLiteral("lobby_all_rooms"));
        // R25 is used directly as the tab index of pgc_rooms.
        main->rooms->pgc_rooms->setCurrentIndex(R25);
        shots.save(main, QStringLiteral("lobby_room_r25"));

        h.windows().my_dashboard->resize(460, 300);
        shots.save(h.windows().my_dashboard, QStringLiteral("my_dashboard"));
        shots.save(h.windows().game_entry_confirmation, QStringLiteral("game_entry_confirmation"));
        h.windows().game_entry_confirmation->hide();
    }
    {
        test::ClientHarness h;
        h.pretend_logged_in();
        h.core().session.application_folder = h.home();
        write_default_pictures(h.home());
        h.windows().main->setEnabled(true);
        test::LoadGameLine load;
        load.states = {"0", "0", "0", "0", "0"};
        play(h, load.line());
        test::BeforeGameLine before;
        play(h, before.line());
        // joined_room is set before the join answer is played.
        h.core().game.joined_room = QStringLiteral("r25");
        play(h, QStringLiteral("qz_join_game_responce&0&E1&75"));
        play(h, test::broadcast(QStringLiteral("qz_broadcast_join_game_events"),
                                {test::join_record("bob", "r25", "amy"), test::join_record("anna", "r25"),
                                 test::join_record("cy", "r25")}));
        Tf_roulette *table = h.windows().roulette;
        shots.save(table, QStringLiteral("table_before_game"));

        // Index 3 of the states is r25 in the room order of fill_rooms, so only r25 gets state 3;
        // the others get 1.
        play(h, test::start_game_line({"1", "1", "1", "3", "1"}));
        // One auto-close tick is run by hand before the picture.
        h.core().game_handlers->clock().auto_close_tick();
        shots.save(table, QStringLiteral("table_auto_close"));
        // Set last, just before the harness is destroyed at the end of the block.
        h.core().game.exit_without_confirmation = true;
    }
}

} // namespace dk::shots
