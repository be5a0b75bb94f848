#pragma once

#include "core/table/bet_catalogue.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace dk {

// The published number generator: a linear congruential generator whose
// parameters the server publishes after every game, so that anyone can
// reproduce the game's landed numbers.
class Rng {
public:
    Rng(std::uint32_t k1, std::uint32_t k2, std::uint32_t seed)
        : k1_(k1), k2_(k2), state_(seed) {}

    // The first number comes from the state after one step, never the seed.
    int next()
    {
        state_ = state_ * k1_ + k2_;
        return int(((state_ >> 16) & 0x7FFFU) % 37U);
    }

    std::uint32_t state() const { return state_; }

private:
    std::uint32_t k1_;
    std::uint32_t k2_;
    std::uint32_t state_;
};

struct RngRun {
    QList<int> numbers;
    std::array<int, kBetCount> counts{}; // per bet code: how many numbers it would have won

    QString list_text() const; // "11,7,24,..." with no trailing comma
};

// count numbers from (k1, k2, seed), each counted for every bet covering it.
RngRun generate_numbers(std::int32_t k1, std::int32_t k2, std::int32_t seed, int count);

} // namespace dk
