#include "server/net/request.h"

#include "core/net/wire_text.h"

namespace dk::srv {

std::optional<Request> parse_request(const QString &plain)
{
    const qsizetype amp = plain.indexOf(u'&');
    if (amp <= 0 || !plain.startsWith(u"qz_"))
        return std::nullopt;
    Request r;
    r.command = plain.left(amp + 1);
    r.body = plain.mid(amp + 1);
    if (!r.body.isEmpty()) {
        r.values = r.body.split(u'^');
        // The last value is followed by "^", which leaves one empty piece.
        if (r.values.last().isEmpty())
            r.values.removeLast();
    }
    return r;
}

QString value_or_empty(const QString &value)
{
    return is_empty_marker(value) ? QString() : value;
}

} // namespace dk::srv
