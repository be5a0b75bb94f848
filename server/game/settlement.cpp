/*
 * Converts bets between their wire text and PlacedBet lists, merges and totals them, and settles
 * them against a landed number using the bet catalogue's coverage and payouts. parse_bets is a
 * small scanner over one shared position. Each helper moves pos forward, and any failed step
 * rejects the whole text, so pos after a failure does not matter.
 */
#include "server/game/settlement.h"

#include "core/table/bet_catalogue.h"

#include <algorithm>
#include <array>

namespace dk::srv {
namespace {

// Reads decimal digits at pos; nullopt when there are none or too many.
std::optional<qint64> read_number(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    qint64 value = 0;
    // Only ASCII digits are accepted; isDigit alone would also accept digits of other scripts.
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
        // At most nine digits are read, so the value stays below one billion; a tenth digit
        // rejects the number.
        if (pos - start >= 9)
            return std::nullopt;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

bool expect(QStringView text, qsizetype &pos, QStringView what)
{
    // mid clips at the end of the text, so a remainder shorter than what makes the comparison
    // fail.
    if (text.mid(pos, what.size()) != what)
        return false;
    pos += what.size();
    return true;
}

} // namespace

std::optional<QList<PlacedBet>> parse_bets(QStringView text)
{
    QList<PlacedBet> bets;
    // Where each code's bet stands in bets, -1 while it has none.
    std::array<qsizetype, kBetCount> at;
    at.fill(-1);
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (!expect(text, pos, u"<"))
            return std::nullopt;
        const auto code = read_number(text, pos);
        // Example: "<3>50</3>" reads code 3, amount 50 and a closing 3 that matches.
        if (!code || *code >= kBetCount || !expect(text, pos, u">"))
            return std::nullopt;
        const auto amount = read_number(text, pos);
        if (!amount || *amount <= 0 || !expect(text, pos, u"</"))
            return std::nullopt;
        const auto closing = read_number(text, pos);
        if (!closing || *closing != *code || !expect(text, pos, u">"))
            return std::nullopt;
        // Two chips on one spot are one bet of their sum (the administrator's
        // virtual players draw their two spots independently).
        qsizetype &slot = at[std::size_t(*code)];
        // Example: "<3>50</3><3>20</3>" yields one bet {3, 70}, kept at the first position.
        if (slot >= 0) {
            bets[slot].amount += *amount;
            continue;
        }
        slot = bets.size();
        bets.append({int(*code), *amount});
    }
    // Empty text holds no bet and is rejected.
    if (bets.isEmpty())
        return std::nullopt;
    return bets;
}

QString bets_text(const QList<PlacedBet> &bets)
{
    QString out;
    for (const PlacedBet &b : bets) {
        const QString c = QString::number(b.code);
        // The same code goes in both tags, so parse_bets reads the text back.
        out += QStringLiteral("<%1>%2</%1>").arg(c).arg(b.amount);
    }
    return out;
}

void add_bets(QList<PlacedBet> &bets, const QList<PlacedBet> &more)
{
    for (const PlacedBet &m : more) {
        // A linear search per added bet keeps one entry per code, as long as bets already held
        // one.
        auto it = std::find_if(bets.begin(), bets.end(), [&m](const PlacedBet &b) { return b.code == m.code; });
        if (it != bets.end())
            it->amount += m.amount;
        else
            bets.append(m);
    }
}

qint64 stake_on(const QList<PlacedBet> &bets, int code)
{
    for (const PlacedBet &b : bets) {
        if (b.code == code)
            return b.amount;
    }
    return 0;
}

qint64 bets_total(const QList<PlacedBet> &bets)
{
    qint64 total = 0;
    for (const PlacedBet &b : bets)
        total += b.amount;
    return total;
}

qint64 settle_bets(const QList<PlacedBet> &bets, int number)
{
    const BetCatalogue &catalogue = BetCatalogue::instance();
    qint64 returned = 0;
    for (const PlacedBet &b : bets) {
        const Bet &bet = catalogue.bet(b.code);
        if (bet.covers(number))
            returned += b.amount * (BetCatalogue::kind_info(bet.kind).payout + 1);
    }
    return returned;
}

} // namespace dk::srv
