#pragma once

#include "core/net/wire_text.h"

namespace dk {

// A plain split at the separators, empty fields and the blanks that begin a
// field dropped (as split_fields drops them), quotes and other blanks kept: for lines of player names, which never hold a separator but may hold
// an apostrophe that split_fields would take for an opening quote and so
// swallow the rest of the line.
QStringList split_at_separators(QStringView text, QStringView separators = kLineSeparators);

} // namespace dk
