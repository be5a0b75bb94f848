// A whole client with its windows (offscreen) on arbitrary server lines:
// every handler, including those the windows bind (cashier, lover, games,
// administration), must take any line without crashing. Input: lines; the
// gate is opened as after a game load.
#include "handlers_reached.h"

#include "app/client.h"
#include "bench/silent_desktop.h"
#include "core/net/code_page.h"
#include "core/net/message_catalogue.h"
#include "core/session/client_core.h"
#include "ui/session/main_window.h"
#include "ui/windows.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace dk;

namespace {

struct World {
    int argc = 1;
    char arg0[8] = "fuzz";
    char *argv[2] = {arg0, nullptr};
    [[maybe_unused]] bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
    QTemporaryDir home;
    RecordingSound sound;
    FixedMachineIds ids{QStringLiteral("B"), QStringLiteral("D")};
    bench::SilentDesktop desktop; // no box may stop the fuzzer
    std::unique_ptr<Client> client;

    World()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        ClientSettings settings;
        settings.home_dir = home.path();
        client = std::make_unique<Client>(settings, ClientServices{&sound, &ids, &desktop});
        SessionState &s = client->core().session;
        s.my_player_name = QStringLiteral("anna");
        s.my_player_id = QStringLiteral("8812");
        s.application_folder = home.path() + u'/';
        s.avatars_folder = home.path() + QStringLiteral("/avatars/");
        s.logs_folder = home.path() + QStringLiteral("/logs/");
        client->core().dispatcher.set_game_data_loaded();
        client->windows().main->setEnabled(true);
        client->windows().main->show();
        fuzz::report_handlers_at_exit(int(kAlwaysAcceptedMessages.size() + kGatedMessages.size()));
    }
};

World *world = nullptr;

} // namespace

// Made once before the first input (so that it is no leak of one) and never
// destroyed: the process ends with the fuzzer.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &line : bytes.toByteArray().split('\n')) {
        const QString text = from_wire(line);
        if (world->client->core().dispatcher.dispatch_line(text))
            fuzz::handlers_reached().insert(text.section(u'&', 0, 0));
    }
    QApplication::processEvents();
    return 0;
}
