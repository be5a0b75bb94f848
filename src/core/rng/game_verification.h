#pragma once

#include "core/rng/game_journal.h"

#include <QList>
#include <QString>

#include <optional>

namespace dk {

// A game's numbers regenerated from its published parameters and compared,
// round by round, with what this client saw live.
struct GameVerification {
    enum class Outcome {
        AllMatch,       // every watched round landed on the generator's number
        Differs,        // first_round is the first that did not
        NotWatched,     // nothing to compare: only the regenerated list
        BadParameters,  // K1, K2 or the seed is not a 32-bit integer
    };

    QString game_id;
    Outcome outcome = Outcome::NotWatched;
    int rounds_compared = 0;
    int first_round = 0;   // Differs: the round
    QString seen;          // Differs: the number that arrived in that round
    QString expected;      // Differs: the generator's number for it
    QList<int> numbers;    // the regenerated list

    // The one-line result shown to the player.
    QString summary() const;
};

// count numbers from the parameters (at least as many as the watched
// rounds), compared with the watched game when there is one.
GameVerification verify_game(const QString &game_id, const QString &k1, const QString &k2, const QString &seed,
                             int count, const std::optional<WatchedGame> &watched);

} // namespace dk
