/*
 * Checks a watched game against its published generator parameters. The parameters are parsed, the
 * game's numbers are generated again, and each watched round is compared in order with the number
 * at its position, stopping at the first difference. summary() turns the result into one sentence.
 */
#include "core/rng/game_verification.h"

#include "core/net/wire_values.h"
#include "core/rng/rng.h"

namespace dk {

QString GameVerification::summary() const
{
    switch (outcome) {
    case Outcome::AllMatch:
        // The singular wording applies when only one round was compared.
        return rounds_compared == 1 ? QStringLiteral("The 1 round watched matches")
                                    : QStringLiteral("All %1 rounds match").arg(rounds_compared);
    case Outcome::Differs:
        return QStringLiteral("Round %1 differs: this client saw %2, the generator gives %3")
            .arg(first_round)
            .arg(seen, expected);
    case Outcome::NotWatched:
        return QStringLiteral("This client did not watch game %1: nothing to compare").arg(game_id);
    case Outcome::BadParameters:
        return QStringLiteral("The generator parameters of game %1 are not valid numbers").arg(game_id);
    }
    return {};
}

GameVerification verify_game(const QString &game_id, const QString &k1, const QString &k2, const QString &seed,
                             int count, const std::optional<WatchedGame> &watched)
{
    GameVerification v;
    v.game_id = game_id;
    const auto a = to_int32(k1);
    const auto b = to_int32(k2);
    const auto s = to_int32(seed);
    // If any parameter is not a 32-bit integer, the result has no numbers at all.
    if (!a || !b || !s) {
        v.outcome = GameVerification::Outcome::BadParameters;
        return v;
    }
    const bool has_rounds = watched && !watched->rounds.isEmpty();
    if (has_rounds)
        count = qMax(count, watched->rounds.lastKey());
    // Round k landed on the k-th number of the generator.
    v.numbers = generate_numbers(*a, *b, *s, qBound(0, count, 1000)).numbers;
    if (!has_rounds)
        return v;
    v.outcome = GameVerification::Outcome::AllMatch;
    for (auto it = watched->rounds.cbegin(); it != watched->rounds.cend(); ++it) {
        const int round = it.key();
        // Round 3 compares with numbers[2]. The comparison is textual, so a received "07" differs
        // from "7".
        const QString expected = round <= v.numbers.size() ? QString::number(v.numbers[round - 1]) : QString();
        ++v.rounds_compared;
        if (it.value() != expected) {
            v.outcome = GameVerification::Outcome::Differs;
            v.first_round = round;
            v.seen = it.value();
            v.expected = expected.isEmpty() ? QStringLiteral("no number") : expected;
            return v;
        }
    }
    return v;
}

} // namespace dk
