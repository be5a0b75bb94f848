#pragma once

#include "core/account/player_names.h"

#include <QString>

namespace dk::srv {

// Player names follow the client core's rule (valid_player_name): a name the
// client could not use as its avatar file name is never given out.

// An address with one "@" and a dot after it, none of the reserved characters,
// at most 40 characters.
bool valid_email(const QString &email);
// Free text that is stored and shown, such as a note or a wallet address:
// refuses the reserved characters the client never sends.
bool valid_free_text(const QString &text, int max_length);

} // namespace dk::srv
