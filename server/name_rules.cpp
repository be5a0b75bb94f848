/*
 * Checks text from clients before the server stores or shows it: names open for registration,
 * e-mail addresses and free text. Each check returns false at the first length or character it
 * refuses, without saying which.
 */
#include "server/name_rules.h"

namespace dk::srv {
namespace {

// Only valid_email uses this list; valid_free_text keeps its own, shorter one.
bool reserved(QChar c)
{
    switch (c.unicode()) {
    case u'&':
    case u'^':
    case u'`':
    case u'~':
    case u'{':
    case u'}':
    case u'<':
    case u'>':
    case u'/':
    case u'\'':
    case u'"':
    case u'\r':
    case u'\n':
    case u'\t':
    case u'\0':
        return true;
    default:
        return false;
    }
}

} // namespace

bool registrable_player_name(const QString &name)
{
    // startsWith is case-sensitive by default, so only the exact lower-case prefix is held back.
    return valid_player_name(name) && !name.startsWith(kVirtualNamePrefix);
}

bool valid_email(const QString &email)
{
    if (email.isEmpty() || email.size() > 40)
        return false;
    for (QChar c : email) {
        if (reserved(c) || c == u' ' || !c.isPrint() || c.unicode() > 0xFF)
            return false;
    }
    const qsizetype at = email.indexOf(u'@');
    if (at <= 0 || email.indexOf(u'@', at + 1) >= 0)
        return false;
    const qsizetype dot = email.indexOf(u'.', at + 2);
    return dot > at + 1 && dot < email.size() - 1;
}

bool valid_free_text(const QString &text, int max_length)
{
    if (text.size() > max_length)
        return false;
    for (QChar c : text) {
        if (c == u'&' || c == u'^' || c == u'`' || c == u'~' || c == u'{' || c == u'}' || c == u'<' || c == u'>' ||
            c == u'\r' || c == u'\n')
            return false;
    }
    return true;
}

} // namespace dk::srv
