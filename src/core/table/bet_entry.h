#pragma once

#include "core/table/bet_catalogue.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace dk {

// The rules of the bet amount dialog that need no window.

// The kind named by the dialog's caption (" Straight Up: 17 "): the first
// kind whose entry text the caption contains, ignoring letter case, in the
// order the limits are listed.
std::optional<BetKind> kind_of_entry_caption(QStringView caption);

// A chip adds its value; the sum stops at the largest amount the field holds.
int add_chip(int current, int chip);

// The chips offered, smallest first.
inline constexpr std::array<int, 6> kChipValues = {1, 5, 10, 25, 100, 500};

// Characters the amount field takes as they are typed.
inline bool bet_value_char_allowed(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'\b';
}

} // namespace dk
