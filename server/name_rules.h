#pragma once

#include "core/account/player_names.h"

#include <QString>

namespace dk::srv {

// Player names follow the client core's rule (valid_player_name): a name the
// client could not use as its avatar file name is never given out.

// The prefix of the names this server gives the administrator's virtual
// players ("virtual_1" ... "virtual_99").
inline constexpr QStringView kVirtualNamePrefix = u"virtual_";
// A name a player may register: a valid player name that is not one of the
// virtual players' (the whole prefix is theirs, whatever follows it).
bool registrable_player_name(const QString &name);

// An address with one "@" and a dot after it, none of the reserved characters,
// at most 40 characters.
bool valid_email(const QString &email);
// Free text that is stored and shown, such as a note or a wallet address:
// refuses the reserved characters the client never sends.
bool valid_free_text(const QString &text, int max_length);

} // namespace dk::srv
