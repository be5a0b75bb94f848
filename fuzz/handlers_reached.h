#pragma once

// How many of the catalogue's handlers a fuzz target has run, printed when
// the fuzzer ends, so that scripts/fuzz can report it per target.

#include <QSet>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace dk::fuzz {

inline QSet<QString> &handlers_reached()
{
    static auto *names = new QSet<QString>; // outlives every static destructor
    return *names;
}

inline void report_handlers_at_exit(int catalogued)
{
    static const int total = catalogued;
    std::atexit([] { std::fprintf(stderr, "handlers reached: %lld of %d\n", qint64(handlers_reached().size()), total); });
}

} // namespace dk::fuzz
