/*
 * Maps each heard-of player to a lover, with order_ listing players as first recorded; size and
 * the capacity test count order_.
 */
#include "core/account/lover_directory.h"

#include "core/net/wire_text.h"

namespace dk {

void LoverDirectory::reset()
{
    lovers_.clear();
    order_.clear();
}

bool LoverDirectory::record(const QString &player, const QString &lover)
{
    const auto it = lovers_.find(player);
    if (it != lovers_.end()) {
        *it = lover;
        return true;
    }
    // Only new players are refused when full; replacing a known player's lover always succeeds.
    if (order_.size() >= kCapacity)
        return false;
    lovers_.insert(player, lover);
    order_.append(player);
    return true;
}

QString LoverDirectory::look_up(const QString &player) const
{
    return lovers_.value(player, kEmptyMarkerText);
}

} // namespace dk
