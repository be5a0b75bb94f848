/*
 * Classifies an incoming command name by exact, linear search: the always-accepted list is checked
 * first, then the gated list, otherwise Unknown.
 */
#include "core/net/message_catalogue.h"

#include <algorithm>

namespace dk {

MessageGate message_gate(QStringView name)
{
    if (std::find(kAlwaysAcceptedMessages.begin(), kAlwaysAcceptedMessages.end(), name) !=
        kAlwaysAcceptedMessages.end())
        return MessageGate::Always;
    if (std::find(kGatedMessages.begin(), kGatedMessages.end(), name) != kGatedMessages.end())
        return MessageGate::Gated;
    return MessageGate::Unknown;
}

} // namespace dk
