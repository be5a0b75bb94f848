#pragma once

#include "core/session/client_settings.h"
#include "ui/ui_context.h"
#include "ui/windows.h"

#include <QObject>

#include <memory>
#include <vector>

class QWidget;

namespace dk {

class ClientCore;
class Desktop;
class MachineIdSource;
class SoundOutput;
class Startup;
class UpgradeFlow;

// Services a client uses; a null one gets the real implementation.
struct ClientServices {
    SoundOutput *sound = nullptr;
    const MachineIdSource *machine_ids = nullptr;
    Desktop *desktop = nullptr;
};

// One whole client: its core (session, game state, connection, handlers),
// every window, and the services it uses. Nothing is global, so a test can
// build two clients in one process.
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(ClientSettings settings, ClientServices services = {}, QObject *parent = nullptr);
    ~Client() override;

    // The main window's show sequence: connect, welcome, serial number,
    // login.
    void start();

    ClientCore &core() { return *core_; }
    Windows &windows() { return windows_; }
    UiContext &ui() { return *ui_; }
    Desktop &desktop() { return *desktop_; }
    UpgradeFlow &upgrade() { return *upgrade_; }
    // Every window, in creation order.
    const std::vector<QWidget *> &all_windows() const { return all_windows_; }

Q_SIGNALS:
    // The program must end now (its main loop quits). The exit code is 1
    // when it ends on a fatal report, as command-line users expect, else 0.
    void ended(int exit_code);

private:
    // Folders, shipped files and machine identifiers, before any window.
    void prepare_session();
    void create_windows();
    template <typename W> W *make_window();

    std::unique_ptr<SoundOutput> own_sound_;
    std::unique_ptr<MachineIdSource> own_machine_ids_;
    std::unique_ptr<Desktop> own_desktop_;
    Desktop *desktop_ = nullptr;
    std::unique_ptr<ClientCore> core_;
    Windows windows_;
    std::unique_ptr<UiContext> ui_;
    std::vector<QWidget *> all_windows_;
    std::unique_ptr<Startup> startup_;
    std::unique_ptr<UpgradeFlow> upgrade_;
};

} // namespace dk
