/*
 * Two checks on player names: one that a name can be a file name, and a stricter one that it may
 * be registered.
 */
#include "core/account/player_names.h"

#include "core/net/wire_text.h"

namespace dk {

bool usable_as_file_name(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u".." || is_empty_marker(name) || name.size() > 64)
        return false;
    for (QChar c : name) {
        // Control characters below 0x20 and DEL fail before the reserved file-name characters are
        // checked.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        switch (c.unicode()) {
        case u'/': case u'\\': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            return false;
        default: break;
        }
    }
    return true;
}

bool valid_player_name(QStringView name)
{
    if (name.size() > 13 || !usable_as_file_name(name))
        return false;
    for (QChar c : name) {
        switch (c.unicode()) {
        case u'&': case u'^': case u'`': case u'~': case u'{': case u'}': case u'\'': case u' ': case u'-':
            return false;
        default: break;
        }
        // A capital, a non-printing character or anything above 0xFF fails, so "Bob" is refused
        // for its B.
        if (c.isUpper() || !c.isPrint() || c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace dk
