#pragma once

#include "core/table/bet_catalogue.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <optional>
#include <utility>

namespace dk {

using BetAmounts = std::array<qint64, kBetCount>;
// The codes of a bets text whose opening tag occurs, with their amounts, in
// ascending code order: what a record of the bets broadcast holds, without a
// place for each of the 157 codes.
using BetList = QVarLengthArray<std::pair<int, qint64>, 8>;

// The amounts of a bets text (<code>amount</code>...), per bet code: for each
// code whose opening tag occurs, the integer between its first opening tag
// and its first closing tag. Nullopt when such an amount is not a whole
// number of 0 or more, so a damaged record can be left out as a whole.
std::optional<BetAmounts> parse_bet_amounts(QStringView bets_text);
// The same as a list, by the same rules.
std::optional<BetList> parse_bet_list(QStringView bets_text);

// Nullopt when the sum does not fit.
std::optional<qint64> total_of(const BetAmounts &amounts);

// 'anna' placed bets: Straight Up: 17->5; Red Bet->20; Total Bets: 25
QString players_bets_log_line(QStringView player, const BetAmounts &amounts, qint64 total);
QString players_bets_log_line(QStringView player, const BetList &bets, qint64 total);

// One record of the players-bets broadcast, checked.
struct PlayerBetsRecord {
    QString player;
    int room = -1;
    BetAmounts amounts{};
    qint64 total = 0;
};

// The same, its player's name a view into the record and its bets a list.
struct PlayerBetsView {
    QStringView player;
    int room = -1;
    BetList bets;
    qint64 total = 0;
};

enum class RecordVerdict { Use, Stale, Malformed };

// Reads one record (player~room~bets~stamp). A record whose stamp is not
// above the floor is stale; one with missing fields, an unknown room or a
// damaged amount is malformed.
RecordVerdict read_player_bets_record(QStringView record, double stamp_floor, PlayerBetsRecord &out);
RecordVerdict read_player_bets_view(QStringView record, double stamp_floor, PlayerBetsView &out);

} // namespace dk
