/*
 * Builds a full client whose settings point at the loopback address, on the fake server's port or
 * on Options::port, with its home folder in a temporary directory and its sound, machine ids and
 * desktop taken from the harness. The client is created last and released first. start() runs the
 * normal start-up, while connect_only() and pretend_logged_in() skip it and put the socket and
 * session in the state a finished login would leave.
 */
#include "client_harness.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QTest>

namespace dk::test {

ClientHarness::ClientHarness()
    : ClientHarness(Options{})
{
}

ClientHarness::ClientHarness(Options options)
{
    // Owned here and handed to the client as a raw pointer, so it must outlive the client.
    ids_ = std::make_unique<FixedMachineIds>(options.bios, options.disk);
    ClientSettings settings;
    settings.server_host = QStringLiteral("127.0.0.1");
    // With the default Options, the fake server listens on a free loopback port, and that port is
    // used here.
    settings.server_port = options.connect_to_fake_server ? server.port() : options.port;
    settings.home_dir = home_.path();
    settings.time_scale = options.time_scale;
    settings.search_sn_wait_ms = options.search_sn_wait_ms;
    ClientServices services;
    services.sound = &sound;
    services.machine_ids = ids_.get();
    services.desktop = &desktop;
    client_ = std::make_unique<Client>(settings, services);
}

ClientHarness::~ClientHarness()
{
    // Released first, so the client is gone before the server, sound, desktop and ids it points
    // to.
    client_.reset();
}

void ClientHarness::write_settings_serial(const QString &serial)
{
    QSettings s(home() + QStringLiteral("dk-roulette.qz"), QSettings::IniFormat);
    s.setValue(QStringLiteral("PLAYER/SN"), serial);
    s.sync();
}

bool ClientHarness::connect_only()
{
    ClientCore &c = core();
    c.socket.connect_to_server(c.settings.server_host, c.settings.server_port);
    if (!server.wait_for_client())
        return false;
    // After the server has the connection, waits up to five seconds, polling every 5 ms, for the
    // client's own socket to report Connected.
    QDeadlineTimer deadline(5000);
    while (c.socket.state() != WSocketQZ::State::Connected && !deadline.hasExpired())
        QTest::qWait(5);
    return c.socket.state() == WSocketQZ::State::Connected;
}

void ClientHarness::pretend_logged_in(const QString &name, const QString &id)
{
    SessionState &s = core().session;
    s.my_player_name = name;
    s.my_player_id = id;
    s.account_mode = QStringLiteral("update");
    s.logged_in = true;
}

void ClientHarness::start()
{
    client_->start();
}

} // namespace dk::test
