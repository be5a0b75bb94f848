#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace dk {

inline constexpr int kBetCount = 157;
inline constexpr int kNumberCount = 37; // 0 to 36

// The 14 kinds in the order the server sends their limits.
enum class BetKind : int {
    StraightUp, Split, Street, Corner, Four, Line, Column, Dozen, Low, High, Red, Black, Even, Odd
};
inline constexpr int kBetKindCount = 14;

struct BetKindInfo {
    BetKind kind;
    int payout;           // pays payout:1
    int default_min;
    int default_max;
    QStringView entry_text;      // what the bet-entry caption is matched against
    QStringView limit_prefix;    // the limit message before the maximum
    QStringView limits_row_name; // the limits window's row caption
    QStringView label_stem;      // "straight_up_bet": lbl_<stem>, lbl_<stem>_pays/_min/_max
    QStringView payout_text;     // "35:1"
};

struct Bet {
    int code = 0;
    BetKind kind = BetKind::StraightUp;
    QString key;          // "split_bet_0_1_": the board control is "ck_" + key
    QString display_name; // "Split Bet: 0,1": the check box's hint and the bet line
    QString log_name;     // how other players' bets are named in the room logs
    QString stat_key;     // "split_0_1_": the statistics label is "re_" + stat key
    QString stat_title;   // "0-1:"
    QList<int> numbers;   // covered numbers, ascending
    std::uint64_t mask = 0; // bit n set when the bet covers n

    bool covers(int number) const { return number >= 0 && number < kNumberCount && (mask >> number) & 1U; }
};

// The single-zero board: 157 bets, built once from the table layout.
// Codes group by kind and ascend by covered numbers within a kind.
class BetCatalogue {
public:
    static const BetCatalogue &instance();

    const Bet &bet(int code) const { return bets_[std::size_t(code)]; }
    const std::array<Bet, kBetCount> &bets() const { return bets_; }

    // Exact whole-key match ("straight_up_1_" never matches "straight_up_10_").
    std::optional<int> code_of_key(QStringView key) const;
    std::optional<int> code_of_display_name(QStringView name) const;

    // The bets whose key holds "_n_": exactly the bets covering n.
    const QList<int> &bets_covering(int number) const { return covering_[std::size_t(number)]; }

    static const BetKindInfo &kind_info(BetKind kind);
    static const std::array<BetKindInfo, kBetKindCount> &kinds();

private:
    BetCatalogue();
    std::array<Bet, kBetCount> bets_;
    std::array<QList<int>, kNumberCount> covering_;
};

enum class NumberColour { Green, Red, Black };
NumberColour number_colour(int number);
bool is_red(int number);

// Minimum and maximum of a single bet per kind, as the server sends them.
struct BetLimits {
    std::array<int, 2 * kBetKindCount> values{}; // min, max per kind in kind order

    static BetLimits defaults();
    int min(BetKind kind) const { return values[std::size_t(2 * int(kind))]; }
    int max(BetKind kind) const { return values[std::size_t(2 * int(kind) + 1)]; }
    bool allows(BetKind kind, qint64 amount) const { return amount >= min(kind) && amount <= max(kind); }
};

} // namespace dk
