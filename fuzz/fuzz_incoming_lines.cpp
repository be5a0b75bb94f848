// Every handler of a whole client core (no windows) on arbitrary lines, with
// the game-data gate open: a line the server sends must never crash the
// client, whatever fields it lacks or garbles.
#include "handlers_reached.h"

#include "core/net/code_page.h"
#include "core/net/message_catalogue.h"
#include "core/session/client_core.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

struct World {
    int argc = 1;
    char arg0[8] = "fuzz";
    char *argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir home;
    dk::RecordingSound sound;
    dk::FixedMachineIds ids{QStringLiteral("B"), QStringLiteral("D")};
    dk::ClientCore core{dk::ClientSettings{}, sound, ids};

    World()
    {
        core.session.application_folder = home.path() + u'/';
        core.session.logs_folder = home.path() + QStringLiteral("/logs/");
        core.session.avatars_folder = home.path() + QStringLiteral("/avatars/");
        core.session.my_player_name = QStringLiteral("anna");
        core.dispatcher.set_game_data_loaded();
        dk::fuzz::report_handlers_at_exit(int(dk::kAlwaysAcceptedMessages.size() + dk::kGatedMessages.size()));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Never destroyed: at exit Qt's own globals (the SQL connections among
    // them) are already gone, and the fuzzer ends the process anyway.
    static World &world = *new World;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Lines that name a real command reach its handler: the corpus seeds them.
    for (const QByteArray &line : bytes.toByteArray().split('\n')) {
        const QString text = dk::from_wire(line);
        if (world.core.dispatcher.dispatch_line(text))
            dk::fuzz::handlers_reached().insert(text.section(u'&', 0, 0));
    }
    return 0;
}
