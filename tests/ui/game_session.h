/*
 * Builds a connected client through ClientHarness, pretends a login, points the session's
 * application, logs and avatars folders under the harness home and enables the main window. Every
 * line the client socket reports is counted in received, which lets play() send a batch through
 * the fake server and wait until that many more lines have been handled. Tests then read the
 * results through game(), rooms(), tab(), table(), label() and log(). The constructor does all the
 * setting up; ok tells whether the connection step succeeded.
 */
#pragma once

// A logged-in client with real windows (offscreen) against the fake server,
// to play the game server's lines and watch the lobby and the table follow.

#include "client_harness.h"
#include "game_lines.h"

#include "core/game/game_handlers.h"
#include "core/game/game_state.h"
#include "core/game/table_clock.h"
#include "ui/game/room_info_panel.h"
#include "ui/game/room_tab.h"
#include "ui/game/rooms_view.h"
#include "ui/session/main_window.h"
#include "ui/table/roulette_window.h"
#include "ui/admin/games.h"
#include "ui/game/table_room_panel.h"
#include "ui/widgets/status_panels.h"

#include "ui/widgets/picture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTest>

namespace dk::test {

class GameSession {
public:
    explicit GameSession(const QString &me = QStringLiteral("anna"))
    {
        // Only the connection result is kept in ok; the login is pretended and the folders are set
        // even when it fails, so tests should check ok first.
        ok = h.connect_only();
        h.pretend_logged_in(me, QStringLiteral("8812"));
        SessionState &s = h.core().session;
        s.application_folder = h.home();
        s.logs_folder = h.home() + QStringLiteral("logs/");
        s.avatars_folder = h.home() + QStringLiteral("avatars/");
        QDir().mkpath(s.avatars_folder);
        h.windows().main->setEnabled(true);
        // received counts every line the socket delivers, not only lines sent by play(), so play()
        // measures its target from the count at the moment it is called.
        QObject::connect(&h.core().socket, &WSocketQZ::line_received, [this] { ++received; });
    }

    // The four default pictures, each a plain colour.
    void write_default_pictures()
    {
        for (const char *name : {"dpa.jpg", "dla.jpg", "dnpa.jpg", "dnla.jpg"}) {
            QImage img(16, 16, QImage::Format_RGB32);
            img.fill(Qt::gray);
            QFile f(h.home() + QString::fromLatin1(name));
            if (f.open(QIODevice::WriteOnly))
                f.write(encode_jpeg_picture(img));
        }
    }

    // Sends lines and waits until the client has handled them all.
    bool play(const QStringList &lines)
    {
        // For example, with received at 3 and two lines sent, the wait lasts until received
        // reaches 5, or returns false after 5000 ms.
        const int target = received + int(lines.size());
        h.server.send_lines(lines);
        return QTest::qWaitFor([&] { return received >= target; }, 5000);
    }
    bool play(const QString &line) { return play(QStringList{line}); }

    GameState &game() { return h.core().game; }
    RoomsView &rooms() { return *h.windows().main->rooms; }
    // room is used directly as the index into rooms().tabs.
    RoomTab &tab(int room) { return *rooms().tabs[std::size_t(room)]; }
    Tf_roulette &table() { return *h.windows().roulette; }
    QString label(const QString &name)
    {
        QLabel *l = h.find<QLabel>(name);
        // A missing label gives the text "<no name>" instead of a null dereference, so a failing
        // comparison prints something readable.
        return l ? l->text() : QStringLiteral("<no %1>").arg(name);
    }
    QString log(int room) { return h.core().game.logs.text(room); }

    ClientHarness h;
    bool ok = false;
    int received = 0;
};

} // namespace dk::test
