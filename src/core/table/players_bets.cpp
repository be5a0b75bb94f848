#include "core/table/players_bets.h"

#include "core/game/rooms.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

namespace dk {
namespace {

struct TagMarks {
    qsizetype open_end = -1;    // just after the first "<c>"
    qsizetype close_start = -1; // at the first "</c>"
};

} // namespace

std::optional<BetAmounts> parse_bet_amounts(QStringView text)
{
    // One pass finds the first opening and closing tag of every code, the
    // same as looking each of the 157 tags up, at a fraction of the cost.
    std::array<TagMarks, kBetCount> marks{};
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'<')
            continue;
        qsizetype j = i + 1;
        const bool closing = j < n && text[j] == u'/';
        if (closing)
            ++j;
        const qsizetype digits_start = j;
        int code = 0;
        while (j < n && text[j] >= u'0' && text[j] <= u'9' && code < kBetCount) {
            code = code * 10 + (text[j].unicode() - u'0');
            ++j;
        }
        const qsizetype digits = j - digits_start;
        if (digits == 0 || j >= n || text[j] != u'>' || code >= kBetCount)
            continue;
        if (digits > 1 && text[digits_start] == u'0')
            continue; // "<05>" is not the tag of bet 5
        TagMarks &m = marks[std::size_t(code)];
        if (closing) {
            if (m.close_start < 0)
                m.close_start = i;
        } else if (m.open_end < 0) {
            m.open_end = j + 1;
        }
    }
    BetAmounts amounts{};
    for (int code = 0; code < kBetCount; ++code) {
        const TagMarks &m = marks[std::size_t(code)];
        if (m.open_end < 0)
            continue;
        if (m.close_start < m.open_end)
            return std::nullopt;
        const auto amount = to_int64(text.mid(m.open_end, m.close_start - m.open_end));
        if (!amount || *amount < 0)
            return std::nullopt;
        amounts[std::size_t(code)] = *amount;
    }
    return amounts;
}

std::optional<qint64> total_of(const BetAmounts &amounts)
{
    qint64 total = 0;
    for (qint64 a : amounts) {
        if (__builtin_add_overflow(total, a, &total))
            return std::nullopt;
    }
    return total;
}

QString players_bets_log_line(QStringView player, const BetAmounts &amounts, qint64 total)
{
    QString line = quoted_name(player) + QStringLiteral(" placed bets: ");
    const BetCatalogue &catalogue = BetCatalogue::instance();
    for (int code = 0; code < kBetCount; ++code) {
        const qint64 a = amounts[std::size_t(code)];
        if (a > 0)
            line += catalogue.bet(code).log_name + QStringLiteral("->") + QString::number(a) + QStringLiteral("; ");
    }
    line += QStringLiteral("Total Bets: ") + QString::number(total);
    return line;
}

RecordVerdict read_player_bets_record(QStringView record, double stamp_floor, PlayerBetsRecord &out)
{
    const QStringList fields = split_fields(record, kRecordSeparators);
    if (fields.size() < 4)
        return RecordVerdict::Malformed;
    const auto stamp = to_decimal(fields[3]);
    if (!stamp)
        return RecordVerdict::Malformed;
    if (!(*stamp > stamp_floor))
        return RecordVerdict::Stale;
    const auto room = room_index(fields[1]);
    if (!room)
        return RecordVerdict::Malformed;
    const auto amounts = parse_bet_amounts(fields[2]);
    if (!amounts)
        return RecordVerdict::Malformed;
    const auto total = total_of(*amounts);
    if (!total)
        return RecordVerdict::Malformed;
    out.player = fields[0];
    out.room = *room;
    out.amounts = *amounts;
    out.total = *total;
    return RecordVerdict::Use;
}

} // namespace dk
