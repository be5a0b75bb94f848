#pragma once

#include <QString>

namespace dk::srv {

// A player name travels inside every broadcast record and log line of every
// client, so it may hold nothing that a client would read as structure:
// no quote (it swallows separators), no separator or mark, no blank, no
// hyphen (the players lists split at it), no capital; at most 13 characters.
bool valid_player_name(const QString &name);
// An address with one "@" and a dot after it, none of the reserved characters,
// at most 40 characters.
bool valid_email(const QString &email);
// Free text that is stored and shown, such as a note or a wallet address:
// refuses the reserved characters the client never sends.
bool valid_free_text(const QString &text, int max_length);

} // namespace dk::srv
