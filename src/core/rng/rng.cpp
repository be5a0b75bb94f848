/*
 * Regenerates a game's landed numbers from K1, K2 and the seed through Rng, and tallies for each
 * bet code how many of those numbers the bet catalogue says it covers.
 */
#include "core/rng/rng.h"

namespace dk {

QString RngRun::list_text() const
{
    QString text;
    text.reserve(numbers.size() * 3);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += u',';
        text += QString::number(numbers[i]);
    }
    return text;
}

RngRun generate_numbers(std::int32_t k1, std::int32_t k2, std::int32_t seed, int count)
{
    RngRun run;
    // A zero or negative count gives an empty run; qMax keeps reserve from getting a negative
    // size.
    run.numbers.reserve(qMax(count, 0));
    // Negative parameters become their 32-bit two's-complement values, so the generator sees the
    // same bits the signed values hold.
    Rng rng{std::uint32_t(k1), std::uint32_t(k2), std::uint32_t(seed)};
    const BetCatalogue &catalogue = BetCatalogue::instance();
    for (int i = 0; i < count; ++i) {
        const int n = rng.next();
        run.numbers.append(n);
        for (int code : catalogue.bets_covering(n))
            ++run.counts[std::size_t(code)];
    }
    return run;
}

} // namespace dk
