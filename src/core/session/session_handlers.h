#pragma once

#include <QObject>

namespace dk {

class ClientCore;

// The handlers of this subsystem's incoming messages. Made once per client;
// binds each of its message names to the client's dispatcher.
class SessionHandlers : public QObject {
    Q_OBJECT
public:
    explicit SessionHandlers(ClientCore &core);

private:
    ClientCore &core_;
};

} // namespace dk
