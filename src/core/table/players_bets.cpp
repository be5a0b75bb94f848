/*
 * Reads bets texts made of <code>amount</code> pairs into a code-ordered list or a per-code array,
 * sums them with overflow checks and words the room-log line. read_player_bets_view checks one
 * player~room~bets~stamp record and fills a view that borrows the record's text.
 * read_player_bets_record runs it and copies the result into a record that owns its data. One bad
 * amount rejects the whole bets text, so a damaged record never yields only part of its bets.
 */
#include "core/table/players_bets.h"

#include "core/game/field_views.h"
#include "core/game/rooms.h"
#include "core/game/text_append.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <algorithm>

namespace dk {
namespace {

// Where one code's first opening tag ends and first closing tag starts; -1 until seen.
struct TagMarks {
    int code = 0;
    qsizetype open_end = -1;    // just after the first "<c>"
    qsizetype close_start = -1; // at the first "</c>"
};

} // namespace

std::optional<BetList> parse_bet_list(QStringView text)
{
    // One pass finds the first opening and closing tag of every code, the
    // same as looking each of the 157 tags up, at a fraction of the cost. A
    // record names a few codes: they are looked up among the marks found.
    QVarLengthArray<TagMarks, 8> marks;
    // Finds a code's marks by linear search, which stays short because a record names few codes.
    // It adds a fresh entry the first time the code is seen.
    auto marks_of = [&marks](int code) -> TagMarks & {
        for (TagMarks &m : marks) {
            if (m.code == code)
                return m;
        }
        marks.append(TagMarks{code});
        return marks.last();
    };
    const qsizetype n = text.size();
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'<')
            continue;
        qsizetype j = i + 1;
        const bool closing = j < n && p[j] == u'/';
        if (closing)
            ++j;
        const qsizetype digits_start = j;
        int code = 0;
        // Stops once the code reaches 157, so a long digit run cannot overflow. In "<1570>" it
        // stops at "0", which is not ">", and the tag is skipped.
        while (j < n && p[j] >= u'0' && p[j] <= u'9' && code < kBetCount) {
            code = code * 10 + (p[j] - u'0');
            ++j;
        }
        const qsizetype digits = j - digits_start;
        if (digits == 0 || j >= n || p[j] != u'>' || code >= kBetCount)
            continue;
        if (digits > 1 && p[digits_start] == u'0')
            continue; // "<05>" is not the tag of bet 5
        TagMarks &m = marks_of(code);
        // Only the first tag of each kind counts; later duplicates of a code are ignored.
        if (closing) {
            if (m.close_start < 0)
                m.close_start = i;
        } else if (m.open_end < 0) {
            m.open_end = j + 1;
        }
    }
    // The list comes out in ascending code order, whatever order the text used.
    std::sort(marks.begin(), marks.end(), [](const TagMarks &a, const TagMarks &b) { return a.code < b.code; });
    BetList bets;
    for (const TagMarks &m : marks) {
        if (m.open_end < 0)
            continue;
        // This also holds when the closing tag is missing (-1): "<5>10" with no "</5>" rejects the
        // whole text.
        if (m.close_start < m.open_end)
            return std::nullopt;
        const auto amount = whole_value(text.mid(m.open_end, m.close_start - m.open_end));
        if (!amount || *amount < 0)
            return std::nullopt;
        bets.append({m.code, *amount});
    }
    return bets;
}

std::optional<BetAmounts> parse_bet_amounts(QStringView text)
{
    const auto bets = parse_bet_list(text);
    if (!bets)
        return std::nullopt;
    BetAmounts amounts{};
    for (const auto &[code, amount] : *bets)
        amounts[std::size_t(code)] = amount;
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

QString players_bets_log_line(QStringView player, const BetList &bets, qint64 total)
{
    const BetCatalogue &catalogue = BetCatalogue::instance();
    return exact_text([&](auto &t) {
        t.quoted(player);
        t << QLatin1StringView(" placed bets: ");
        for (const auto &[code, amount] : bets) {
            // Zero amounts are left out of the line; the total is printed as given, not
            // recomputed.
            if (amount <= 0)
                continue;
            t << catalogue.bet(code).log_name << QLatin1StringView("->");
            t.number(amount);
            t << QLatin1StringView("; ");
        }
        t << QLatin1StringView("Total Bets: ");
        t.number(total);
    });
}

QString players_bets_log_line(QStringView player, const BetAmounts &amounts, qint64 total)
{
    BetList bets;
    for (int code = 0; code < kBetCount; ++code) {
        if (amounts[std::size_t(code)] != 0)
            bets.append({code, amounts[std::size_t(code)]});
    }
    return players_bets_log_line(player, bets, total);
}

RecordVerdict read_player_bets_view(QStringView record, double stamp_floor, PlayerBetsView &out)
{
    const FieldViews fields(record, kRecordSeparators);
    if (fields.count() < 4)
        return RecordVerdict::Malformed;
    const auto stamp = fields.decimal(3);
    if (!stamp)
        return RecordVerdict::Malformed;
    // Written as a negation, so a stamp that compares false with the floor, such as NaN, is stale
    // too.
    if (!(*stamp > stamp_floor))
        return RecordVerdict::Stale;
    const auto room = room_index(fields[1]);
    if (!room)
        return RecordVerdict::Malformed;
    auto bets = parse_bet_list(fields[2]);
    if (!bets)
        return RecordVerdict::Malformed;
    qint64 total = 0;
    for (const auto &[code, amount] : *bets) {
        if (__builtin_add_overflow(total, amount, &total))
            return RecordVerdict::Malformed;
    }
    // out is written only on Use, so a reused out keeps the last good record otherwise. player
    // still points into the record text.
    out.player = fields[0];
    out.room = *room;
    out.bets = std::move(*bets);
    out.total = total;
    return RecordVerdict::Use;
}

RecordVerdict read_player_bets_record(QStringView record, double stamp_floor, PlayerBetsRecord &out)
{
    PlayerBetsView view;
    const RecordVerdict verdict = read_player_bets_view(record, stamp_floor, view);
    if (verdict == RecordVerdict::Use) {
        out.player = view.player.toString();
        out.room = view.room;
        // Cleared first, so codes from an earlier record do not linger in a reused out.
        out.amounts = BetAmounts{};
        for (const auto &[code, amount] : view.bets)
            out.amounts[std::size_t(code)] = amount;
        out.total = view.total;
    }
    return verdict;
}

} // namespace dk
