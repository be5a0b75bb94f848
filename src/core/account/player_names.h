#pragma once

#include <QStringView>

namespace dk {

// Every client keeps a player's avatar as "<name>.jpg" in its avatars folder,
// so a name is only usable when it is a plain file name there: not empty,
// not "." or "..", not the empty marker, at most 64 characters, no path
// separator, drive colon, wildcard, quote, pipe or control character.
bool usable_as_file_name(QStringView name);

// The names a player may register. Beyond being usable as a file name, a name
// travels inside every broadcast record and log line, so it holds nothing a
// client would read as structure: no quote (the splitter would swallow the
// separators after it), no separator or mark, no blank, no hyphen (the
// players lists split at it), no capital, only 8-bit printable characters;
// at most 13 characters.
bool valid_player_name(QStringView name);

} // namespace dk
