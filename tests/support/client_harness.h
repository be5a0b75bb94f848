#pragma once

#include "fake_server.h"
#include "scripted_desktop.h"

#include "app/client.h"
#include "core/session/client_core.h"
#include "core/session/machine_ids.h"
#include "core/session/sound_output.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace dk::test {

// A whole client against an in-process fake server, with a temporary
// application folder, silent recording sound, fixed machine identifiers and
// a scripted desktop. Its clocks run a hundred times faster than real ones.
class ClientHarness {
public:
    struct Options {
        QString bios = QStringLiteral("BIOS-0001");
        QString disk = QStringLiteral("DISK-0001");
        double time_scale = 0.01;
        int search_sn_wait_ms = 100;
        bool connect_to_fake_server = true;
        quint16 port = 0; // with connect_to_fake_server false: where to connect
    };

    ClientHarness();
    explicit ClientHarness(Options options);
    ~ClientHarness();

    // Writes files into the application folder before start (settings, options).
    QString home() const { return home_.path() + u'/'; }
    void write_settings_serial(const QString &serial);

    void start();

    // For tests of what happens after the login: connects the client's
    // socket without the start-up sequence (no welcome screen, no login) and
    // waits until the fake server has the connection.
    bool connect_only();
    // Fills the session as a successful login would have (name, id), so game
    // lines can be played against a client that never logged in.
    void pretend_logged_in(const QString &name = QStringLiteral("anna"), const QString &id = QStringLiteral("8812"));

    Client &client() { return *client_; }
    ClientCore &core() { return client_->core(); }
    Windows &windows() { return client_->windows(); }

    // The named control anywhere in the client's windows.
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        for (QWidget *w : client_->all_windows()) {
            if (w->objectName() == name) {
                if (auto *t = qobject_cast<T *>(w))
                    return t;
            }
            if (auto *t = w->findChild<T *>(name))
                return t;
        }
        return nullptr;
    }

    FakeServer server;
    RecordingSound sound;
    ScriptedDesktop desktop;

private:
    QTemporaryDir home_;
    std::unique_ptr<FixedMachineIds> ids_;
    std::unique_ptr<Client> client_;
};

} // namespace dk::test
