#include "core/net/dispatcher.h"

#include "core/net/message_catalogue.h"

#include <QtGlobal>

namespace dk {

void Dispatcher::on(QStringView name, Handler handler)
{
    const MessageGate gate = message_gate(name);
    Q_ASSERT_X(gate != MessageGate::Unknown, "Dispatcher::on", "name is not in the catalogue");
    if (gate == MessageGate::Unknown)
        return;
    handlers_.insert(name.toString(), Entry{gate == MessageGate::Gated, std::move(handler)});
}

bool Dispatcher::dispatch_line(const QString &line)
{
    const qsizetype amp = line.indexOf(u'&');
    if (amp < 0)
        return false;
    const auto it = handlers_.constFind(QStringView(line).left(amp).toString());
    if (it == handlers_.cend() || !it->handler)
        return false;
    if (it->gated && !game_data_loaded_)
        return false;
    // Copy: a handler may re-enter the dispatcher through a modal loop and
    // must not run from an entry that a later binding replaced.
    const Handler handler = it->handler;
    handler(line);
    return true;
}

} // namespace dk
