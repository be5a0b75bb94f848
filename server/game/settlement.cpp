#include "server/game/settlement.h"

#include "core/table/bet_catalogue.h"

#include <bitset>

namespace dk::srv {
namespace {

// Reads decimal digits at pos; nullopt when there are none or too many.
std::optional<qint64> read_number(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    qint64 value = 0;
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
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
    if (text.mid(pos, what.size()) != what)
        return false;
    pos += what.size();
    return true;
}

} // namespace

std::optional<QList<PlacedBet>> parse_bets(QStringView text)
{
    QList<PlacedBet> bets;
    std::bitset<kBetCount> seen;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (!expect(text, pos, u"<"))
            return std::nullopt;
        const auto code = read_number(text, pos);
        if (!code || *code >= kBetCount || !expect(text, pos, u">"))
            return std::nullopt;
        const auto amount = read_number(text, pos);
        if (!amount || *amount <= 0 || !expect(text, pos, u"</"))
            return std::nullopt;
        const auto closing = read_number(text, pos);
        if (!closing || *closing != *code || !expect(text, pos, u">"))
            return std::nullopt;
        if (seen.test(std::size_t(*code)))
            return std::nullopt;
        seen.set(std::size_t(*code));
        bets.append({int(*code), *amount});
    }
    if (bets.isEmpty())
        return std::nullopt;
    return bets;
}

QString bets_text(const QList<PlacedBet> &bets)
{
    QString out;
    for (const PlacedBet &b : bets) {
        const QString c = QString::number(b.code);
        out += QStringLiteral("<%1>%2</%1>").arg(c).arg(b.amount);
    }
    return out;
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
