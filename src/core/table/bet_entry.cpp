/*
 * Turns the bet dialog's caption into a bet kind and adds chip values to an amount without
 * overflow.
 */
#include "core/table/bet_entry.h"

#include <limits>

namespace dk {

std::optional<BetKind> kind_of_entry_caption(QStringView caption)
{
    for (const BetKindInfo &k : BetCatalogue::kinds()) {
        if (caption.contains(k.entry_text, Qt::CaseInsensitive))
            return k.kind;
    }
    return std::nullopt;
}

int add_chip(int current, int chip)
{
    const qint64 sum = qint64(current) + chip;
    // Summed in 64 bits and clamped, so 2147483600 plus 500 gives 2147483647.
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace dk
