#include "core/net/name_fields.h"

namespace dk {

QStringList split_at_separators(QStringView text, QStringView separators)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.contains(text[i])) {
            // Blanks and line breaks that begin a field go, as in split_fields.
            while (start < i && (text[start] == u' ' || text[start] == u'\r' || text[start] == u'\n'))
                ++start;
            if (i > start)
                out << text.mid(start, i - start).toString();
            start = i + 1;
        }
    }
    return out;
}

} // namespace dk
