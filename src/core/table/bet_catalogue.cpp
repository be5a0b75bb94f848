/*
 * Builds, once, a fixed table of every roulette bet in a set order that gives each bet its code:
 * 37 straight-ups, then splits, corners, streets, lines, and finally the thirteen outside bets and
 * the four bet. Each bet carries its numbers, a bitmask of them, wire and statistics keys derived
 * from those numbers, and display, log and title texts. After the table is built, the constructor
 * records for every number the codes of the bets covering it. Lookups by key or display name use
 * hash indexes built lazily from the finished catalogue, and per-kind defaults come from a static
 * table.
 */
#include "core/table/bet_catalogue.h"

#include <QHash>

#include <algorithm>

namespace dk {
namespace {

// kind_info indexes this table by the enum's value, so its rows must stay in BetKind order.
constexpr std::array<BetKindInfo, kBetKindCount> kKinds = {{
    {BetKind::StraightUp, 35, 1, 25, u"Straight Up:", u"Straight Up Bet Limit Exceeded! Max Bet = ", u"Straight Up Bet", u"straight_up_bet", u"35:1"},
    {BetKind::Split, 17, 1, 50, u"Split Bet:", u"Split Bet Limit Exceeded! Max Bet = ", u"Split Bet", u"split_bet", u"17:1"},
    {BetKind::Street, 11, 1, 75, u"Street Bet:", u"Street Bet Limit Exceeded! Max Bet = ", u"Street Bet", u"street_bet", u"11:1"},
    {BetKind::Corner, 8, 1, 100, u"Corner Bet:", u"Corner Bet Limit Exceeded! Max Bet = ", u"Corner Bet", u"corner_bet", u"8:1"},
    {BetKind::Four, 8, 1, 100, u"Four Bet:", u"Four Bet Limit Exceeded! Max Bet = ", u"Four Bet", u"four_bet", u"8:1"},
    {BetKind::Line, 5, 1, 150, u"Line Bet:", u"Line Bet Limit Exceeded! Max Bet = ", u"Line Bet", u"line_bet", u"5:1"},
    {BetKind::Column, 2, 1, 250, u"Column Bet", u"Column Bet Limit Exceeded! Max Bet = ", u"Column Bet", u"column_bet", u"2:1"},
    {BetKind::Dozen, 2, 1, 250, u"Dozen Bet", u"Dozen Bet Limit Exceeded! Max Bet = ", u"Dozen Bet", u"dozen_bet", u"2:1"},
    {BetKind::Low, 1, 1, 500, u"Low Bet", u"Low Bet Limit Exceeded! Max Bet = ", u"Low Bet (1-18)", u"low_bet", u"1:1"},
    {BetKind::High, 1, 1, 500, u"High Bet", u"High Bet Limit Exceeded! Max Bet = ", u"High Bet (19-36)", u"high_bet", u"1:1"},
    {BetKind::Red, 1, 1, 500, u"Red Bet", u"Red Bet Limit Exceeded! Max Bet = ", u"Red Bet", u"red_bet", u"1:1"},
    {BetKind::Black, 1, 1, 500, u"Black Bet", u"Black Bet Limit Exceeded! Max Bet = ", u"Black Bet", u"black_bet", u"1:1"},
    {BetKind::Even, 1, 1, 500, u"Even Bet", u"Even Bet Limit Exceeded! Max Bet = ", u"Even Bet", u"even_bet", u"1:1"},
    {BetKind::Odd, 1, 1, 500, u"Odd Bet", u"Odd Bet Limit Exceeded! Max Bet = ", u"Odd Bet", u"odd_bet", u"1:1"},
}};

// is_red scans this list, so 0 and any number outside 1..36 count as not red.
constexpr std::array<int, 18> kRedNumbers = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

// {0,1,2} with "," gives "0,1,2"; an empty list gives an empty string.
QString joined(const QList<int> &numbers, QStringView separator)
{
    QString out;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            out += separator;
        out += QString::number(numbers[i]);
    }
    return out;
}

// Every number is followed by an underscore, so {0,1} gives "0_1_" and every key ends in "_".
QString key_numbers(const QList<int> &numbers)
{
    QString out;
    for (int n : numbers)
        out += QString::number(n) + u'_';
    return out;
}

// The outside bets and the four bet, codes 144 to 156.
struct OutsideBet {
    BetKind kind;
    QStringView prefix;      // key prefix before the numbers
    QStringView display;
    QStringView log;
    QStringView title;
    bool (*covers)(int);
};

// Order sets the codes: black is 144, red 145, and so on up to the four bet at 156. Each test runs
// over 0..36, so odd and high exclude 0, and four takes 0 to 3.
const std::array<OutsideBet, 13> kOutside = {{
    {BetKind::Black, u"black_", u"Black Bet", u"Black Bet", u"Black:", [](int n) { return n > 0 && !is_red(n); }},
    {BetKind::Red, u"red_", u"Red Bet", u"Red Bet", u"Red:", [](int n) { return is_red(n); }},
    {BetKind::Even, u"even_", u"Even Bet", u"Even Bet", u"Even:", [](int n) { return n > 0 && n % 2 == 0; }},
    {BetKind::Odd, u"odd_", u"Odd Bet", u"Odd Bet", u"Odd:", [](int n) { return n % 2 == 1; }},
    {BetKind::Low, u"low_", u"Low Bet 1-18", u"Low Bet", u"Low:", [](int n) { return n >= 1 && n <= 18; }},
    {BetKind::High, u"high_", u"High Bet 19-36", u"High Bet", u"High:", [](int n) { return n >= 19; }},
    {BetKind::Column, u"1st_column_", u"1st Column Bet", u"1st Column Bet", u"1st Column:", [](int n) { return n > 0 && n % 3 == 1; }},
    {BetKind::Column, u"2nd_column_", u"2nd Column Bet", u"2nd Column Bet", u"2nd Column:", [](int n) { return n > 0 && n % 3 == 2; }},
    {BetKind::Column, u"3rd_column_", u"3rd Column Bet", u"3rd Column Bet", u"3rd Column:", [](int n) { return n > 0 && n % 3 == 0; }},
    {BetKind::Dozen, u"1st_dozen_", u"1st Dozen Bet", u"1st Dozen Bet", u"1st Dozen:", [](int n) { return n >= 1 && n <= 12; }},
    {BetKind::Dozen, u"2nd_dozen_", u"2nd Dozen Bet", u"2nd Dozen Bet", u"2nd Dozen:", [](int n) { return n >= 13 && n <= 24; }},
    {BetKind::Dozen, u"3rd_dozen_", u"3rd Dozen Bet", u"3rd Dozen Bet", u"3rd Dozen:", [](int n) { return n >= 25; }},
    {BetKind::Four, u"four_", u"Four Bet: 0,1,2,3", u"Four Bet", u"Four:", [](int n) { return n <= 3; }},
}};

const QHash<QString, int> &key_index()
{
    // Built on first use from the finished catalogue through instance(), so it must not be reached
    // from the constructor.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (const Bet &b : BetCatalogue::instance().bets())
            h.insert(b.key, b.code);
        return h;
    }();
    return index;
}

const QHash<QString, int> &display_index()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (const Bet &b : BetCatalogue::instance().bets())
            h.insert(b.display_name, b.code);
        return h;
    }();
    return index;
}

} // namespace

bool is_red(int number)
{
    return std::find(kRedNumbers.begin(), kRedNumbers.end(), number) != kRedNumbers.end();
}

NumberColour number_colour(int number)
{
    if (number == 0)
        return NumberColour::Green;
    return is_red(number) ? NumberColour::Red : NumberColour::Black;
}

const std::array<BetKindInfo, kBetKindCount> &BetCatalogue::kinds()
{
    return kKinds;
}

const BetKindInfo &BetCatalogue::kind_info(BetKind kind)
{
    // No range check: kind must be one of the table's kinds.
    return kKinds[std::size_t(kind)];
}

const BetCatalogue &BetCatalogue::instance()
{
    static const BetCatalogue catalogue;
    return catalogue;
}

BetCatalogue::BetCatalogue()
{
    // add writes the bet at the current code and then advances it, so the order of the calls below
    // is the code assignment.
    int code = 0;
    auto add = [&](BetKind kind, const QString &key_prefix, const QString &stat_prefix,
                   const QString &display, const QString &title, const QList<int> &numbers) {
        Bet &b = bets_[std::size_t(code)];
        b.code = code;
        b.kind = kind;
        b.numbers = numbers;
        b.key = key_prefix + key_numbers(numbers);
        b.stat_key = stat_prefix + key_numbers(numbers);
        b.display_name = display;
        b.log_name = display;
        b.stat_title = title;
        // Bit n marks number n; 0..36 fit in 64 bits, so straight-up 5 has mask 32.
        for (int n : numbers)
            b.mask |= std::uint64_t(1) << n;
        ++code;
    };
    auto inside = [&](BetKind kind, const QString &name, const QString &prefix, const QList<int> &numbers) {
        // Corner {1,2,4,5} gets key "corner_bet_1_2_4_5_", stat key "corner_1_2_4_5_", display
        // "Corner Bet: 1,2,4,5" and title "1-2-4-5:".
        add(kind, prefix + QStringLiteral("bet_"), prefix, name + joined(numbers, u","), joined(numbers, u"-") + u':', numbers);
    };

    // Straight-ups take codes 0..36, so a single number's code equals the number.
    for (int n = 0; n <= 36; ++n)
        add(BetKind::StraightUp, QStringLiteral("straight_up_"), QStringLiteral("straight_up_"),
            QStringLiteral("Straight Up: ") + QString::number(n), QString::number(n) + u':', {n});

    // Splits: the three beside zero, then each number with its right and upper neighbour.
    for (int n = 1; n <= 3; ++n)
        inside(BetKind::Split, QStringLiteral("Split Bet: "), QStringLiteral("split_"), {0, n});
    // Each row of three adds five splits, two across and three upward, except the top row, which
    // adds only two; with the zero splits that makes 3 + 11×5 + 2 = 60, codes 37..96.
    for (int a = 1; a <= 36; ++a) {
        if (a % 3 != 0)
            inside(BetKind::Split, QStringLiteral("Split Bet: "), QStringLiteral("split_"), {a, a + 1});
        if (a + 3 <= 36)
            inside(BetKind::Split, QStringLiteral("Split Bet: "), QStringLiteral("split_"), {a, a + 3});
    }
    // A corner starts only on a number outside the third column that has a row above it: 22
    // corners, codes 97..118.
    for (int a = 1; a <= 32; ++a) {
        if (a % 3 != 0)
            inside(BetKind::Corner, QStringLiteral("Corner Bet: "), QStringLiteral("corner_"), {a, a + 1, a + 3, a + 4});
    }
    // The two zero streets take codes 119 and 120, the twelve rows 121..132, and the eleven lines
    // that follow 133..143.
    inside(BetKind::Street, QStringLiteral("Street Bet: "), QStringLiteral("street_"), {0, 1, 2});
    inside(BetKind::Street, QStringLiteral("Street Bet: "), QStringLiteral("street_"), {0, 2, 3});
    for (int a = 1; a <= 34; a += 3)
        inside(BetKind::Street, QStringLiteral("Street Bet: "), QStringLiteral("street_"), {a, a + 1, a + 2});
    for (int a = 1; a <= 31; a += 3)
        inside(BetKind::Line, QStringLiteral("Line Bet: "), QStringLiteral("line_"), {a, a + 1, a + 2, a + 3, a + 4, a + 5});

    for (const OutsideBet &o : kOutside) {
        QList<int> numbers;
        for (int n = 0; n <= 36; ++n) {
            if (o.covers(n))
                numbers.append(n);
        }
        // Outside bets use one prefix for both the key and the stat key, so red's key is "red_"
        // followed by its 18 numbers.
        const QString prefix = o.prefix.toString();
        add(o.kind, prefix, prefix, o.display.toString(), o.title.toString(), numbers);
        // add copies the display name into log_name; outside bets replace it with the shorter log
        // text, so "Low Bet 1-18" logs as "Low Bet".
        bets_[std::size_t(code - 1)].log_name = o.log.toString();
    }
    // 37 + 60 + 22 + 14 + 11 + 13 = 157 bets must reach kBetCount; the check runs only in debug
    // builds.
    Q_ASSERT(code == kBetCount);

    // The one log name that the room logs have always spelt in lower case.
    bets_[94].log_name = QStringLiteral("split Bet: 33,36");

    // Bets are visited in code order, so each number's list is ascending; number 0 gets code 0,
    // splits 37..39, streets 119 and 120, and the four bet 156.
    for (const Bet &b : bets_) {
        for (int n : b.numbers)
            covering_[std::size_t(n)].append(b.code);
    }
}

// Takes the key without the "ck_" prefix that rebet strips; an unknown key gives nullopt.
std::optional<int> BetCatalogue::code_of_key(QStringView key) const
{
    const auto &index = key_index();
    const auto it = index.constFind(key.toString());
    if (it == index.cend())
        return std::nullopt;
    return *it;
}

std::optional<int> BetCatalogue::code_of_display_name(QStringView name) const
{
    const auto &index = display_index();
    const auto it = index.constFind(name.toString());
    if (it == index.cend())
        return std::nullopt;
    return *it;
}

// Limits are stored in pairs per kind: the kind with enum value k writes its minimum to values[2k]
// and its maximum to values[2k+1].
BetLimits BetLimits::defaults()
{
    BetLimits limits;
    for (const BetKindInfo &k : kKinds) {
        limits.values[std::size_t(2 * int(k.kind))] = k.default_min;
        limits.values[std::size_t(2 * int(k.kind) + 1)] = k.default_max;
    }
    return limits;
}

} // namespace dk
