/*
 * Removes every space character from a hardware identifier and substitutes the empty marker when
 * nothing remains.
 */
#include "core/session/machine_ids.h"

#include "core/net/wire_text.h"

namespace dk {

QString clean_machine_id(const QString &raw)
{
    QString id = raw;
    id.remove(u' ');
    return id.isEmpty() ? kEmptyMarkerText : id;
}

} // namespace dk
