/*
 * Builds the statistics windows' label groups once from the bet catalogue and words their
 * captions. It also counts landed numbers per bet through the catalogue's list of bets covering
 * each number.
 */
#include "core/table/stat_labels.h"

namespace dk {

const QList<StatGroup> &stat_groups()
{
    // Built on the first call only. The six inclusive code ranges cover 0 to 156 once each and are
    // listed in the windows' order, not code order.
    static const QList<StatGroup> groups = [] {
        const BetCatalogue &c = BetCatalogue::instance();
        auto group = [&](const char *heading, int first, int last) {
            StatGroup g{QString::fromLatin1(heading), {}};
            for (int code = first; code <= last; ++code) {
                const Bet &b = c.bet(code);
                g.labels.append({code, QStringLiteral("re_") + b.stat_key, b.stat_title});
            }
            return g;
        };
        return QList<StatGroup>{
            group("Street Bets:", 119, 132),
            group("Straight Up Bets:", 0, 36),
            group("Line Bets:", 133, 143),
            group("Split Bets:", 37, 96),
            group("Corner Bets:", 97, 118),
            group("Other Bets:", 144, 156),
        };
    }();
    return groups;
}

QString stat_caption(const QString &title, int count)
{
    return title + u' ' + QString::number(count);
}

std::optional<int> landed_number_value(QStringView text)
{
    // Rejecting more than two characters first keeps the value small and turns away "100" and "".
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int n = 0;
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        n = n * 10 + (ch.unicode() - u'0');
    }
    if (text.size() == 2 && text[0] == u'0')
        return std::nullopt; // "07" names no bet
    if (n > 36)
        return std::nullopt;
    return n;
}

bool StatCounts::count(QStringView number)
{
    const auto n = landed_number_value(number);
    if (!n)
        return false;
    count(*n);
    return true;
}

void StatCounts::count(int number)
{
    if (number < 0 || number >= kNumberCount)
        return;
    // Each covering bet gains one, so a single number raises its straight-up bet and every wider
    // bet that includes it.
    for (int code : BetCatalogue::instance().bets_covering(number))
        ++counts_[std::size_t(code)];
}

} // namespace dk
