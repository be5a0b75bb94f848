/*
 * Makes network text fit for one log line: printable characters pass as they are, all others
 * become escapes, and long text is cut with a note of its full length.
 */
#include "server/server_log.h"

namespace dk::srv {

QString log_text(QStringView text, qsizetype max)
{
    QString out;
    // A negative max counts as 0.
    const qsizetype shown = qMin(text.size(), qMax<qsizetype>(max, 0));
    out.reserve(shown + 16);
    for (qsizetype i = 0; i < shown; ++i) {
        const QChar c = text[i];
        if (c.isPrint()) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c.unicode() < 0x100 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                       : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    if (shown < text.size())
        out += QStringLiteral("... (%1 characters)").arg(text.size());
    return out;
}

} // namespace dk::srv
