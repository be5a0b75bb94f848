#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace dk::srv {

struct PlacedBet {
    int code = 0;
    qint64 amount = 0;
};

// Reads the bets text "<c>amount</c>..." exactly as the client writes it,
// one bet per code in the order the codes first appear: a code given twice
// is one bet of the sum. nullopt for anything else: stray text, an unknown
// code, an amount that is not a positive whole number, or no bet at all.
std::optional<QList<PlacedBet>> parse_bets(QStringView text);
QString bets_text(const QList<PlacedBet> &bets);
// Adds more to bets, one bet per spot: a spot already there takes the sum.
void add_bets(QList<PlacedBet> &bets, const QList<PlacedBet> &more);
// What bets hold on the spot code, 0 when nothing.
qint64 stake_on(const QList<PlacedBet> &bets, int code);

qint64 bets_total(const QList<PlacedBet> &bets);

// What the bets return when the number lands: each covering bet gives its
// stake back with its payout, the others are lost.
qint64 settle_bets(const QList<PlacedBet> &bets, int number);

} // namespace dk::srv
