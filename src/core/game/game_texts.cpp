/*
 * Builds the exact texts the game writes into room logs, the headline and the table, plus helpers
 * for log file names, count-down rounding and landed-number colours. Lines are joined with CRLF
 * and framed by a rule line of 71 dashes. Balances, prizes and the game-over text in the end-game
 * summaries are inserted exactly as the server sent them. Most builders simply concatenate their
 * arguments into fixed wording.
 */
#include "core/game/game_texts.h"

#include "core/game/text_append.h"
#include "core/net/wire_text.h"
#include "core/table/bet_catalogue.h"

#include <algorithm>

namespace dk {

namespace {

// Builds a new QString from the kCrLf view on each call, so the builders keep it in a local n.
QString crlf()
{
    return kCrLf.toString();
}

// Indents the second and third lines of each place in the end-game summaries.
const QString kTwelveBlanks = QString(12, u' ');

// Any index other than 0 or 1 gets the 3rd-place wording; keepers_summary passes only 0..2.
QString ordinal_place_text(int place)
{
    switch (place) {
    case 0: return QStringLiteral(" secures the 1st place with a balance of ");
    case 1: return QStringLiteral(" secures the 2nd place with a balance of ");
    default: return QStringLiteral(" secures the 3rd place with a balance of ");
    }
}

// Shows the empty marker as "-", so dasher_summary still prints a line when nobody holds the top
// place.
QString shown_place_name(const QString &name)
{
    return is_empty_marker(name) ? QStringLiteral("-") : name;
}

// Both an empty string and the empty marker mean there is no lover.
bool has_lover(QStringView lover)
{
    return !lover.isEmpty() && !is_empty_marker(lover);
}

// The head shared by both summaries: rule line, "Game Over: " plus the text, rule line, each
// ending in CRLF.
QString game_over_head(const EndGameSummary &s)
{
    return rule_line() + crlf() + QStringLiteral("Game Over: ") + s.game_over_text + crlf() + rule_line() + crlf();
}

} // namespace

const QString &rule_line()
{
    // This function-local static is built once on first use and returned by reference.
    static const QString line(71, u'-');
    return line;
}

QString money_word(int room)
{
    // Only R0 counts in units; every other value, including -1 for an unknown room code, counts in
    // tokens.
    return room == R0 ? QStringLiteral("units") : QStringLiteral("tokens");
}

QString announcement_text(const QString &game_id, const QString &start)
{
    const QString r = rule_line();
    const QString n = crlf();
    return QStringLiteral("Game Id: ") + game_id + n + r + n +
           QStringLiteral("This is an announcement for an upcoming game that will start at ") + start + n +
           QStringLiteral("In the meantime, please check your Cashier Balance.") + n +
           QStringLiteral("Select the room to play and click the Join Game button.") + n + r + n +
           QStringLiteral("Warning:") + n + r + n +
           QStringLiteral("Before the game starts, you can purchase a ticket for a gaming room.") + n +
           QStringLiteral("If you choose to change rooms during this phase, the system will automatically refund "
                          "the ticket fee.") +
           n + QStringLiteral("Once the game begins, the ticket fee will not be refunded.") + n + r;
}

QString game_begun_text(const QString &game_id, const QString &start)
{
    return rule_line() + crlf() + QStringLiteral("Game Id: ") + game_id + QStringLiteral(", scheduled to start at ") +
           start + QStringLiteral(", has begun.") + crlf() + rule_line();
}

QString game_canceled_text(const QString &game_id, const QString &start)
{
    const QString n = crlf();
    return rule_line() + n + QStringLiteral("Game Id: ") + game_id + QStringLiteral(" scheduled to start at ") + start +
           QStringLiteral(", has been canceled.") + n +
           QStringLiteral("Reason: Insufficient players to start the game in the current room.") + n +
           QStringLiteral("Recommendation: Select another room to play.") + n + rule_line();
}

// For example, (2000, 5000, 300) gives "Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 300".
QString game_info_text(int start_balance, int end_balance, int rounds)
{
    return QStringLiteral("Keepers Mode: ") + QString::number(start_balance) + QStringLiteral(" | Dasher Mode: ") +
           QString::number(end_balance) + QStringLiteral(" | Rounds: ") + QString::number(rounds);
}

QString room_game_info_text(int room, int start_balance, int end_balance, int rounds)
{
    const QString text = game_info_text(start_balance, end_balance, rounds);
    // mid(14) drops the 14 characters of "Keepers Mode: ", so R5 reads "Keepers Mod: 2000 | Dasher
    // Mode: ...".
    return room == R5 ? QStringLiteral("Keepers Mod: ") + text.mid(14) : text;
}

QString table_caption_text(int start_balance, int end_balance, int rounds)
{
    return QStringLiteral("Dasher-Keepers Roulette | ") + game_info_text(start_balance, end_balance, rounds);
}

QString round_opened_text(int round, int rounds, int bet_seconds)
{
    return rule_line() + crlf() + QStringLiteral("Round ") + QString::number(round) + QStringLiteral(" of ") +
           QString::number(rounds) + QStringLiteral(" opened | Place Your Bets | Bets Closing in ") +
           QString::number(bet_seconds) + QStringLiteral(" seconds") + crlf() + rule_line();
}

QString round_closed_text(int round, int rounds, int result_seconds, const QString &landed)
{
    const QString n = crlf();
    const QString of = QString::number(round) + QStringLiteral(" of ") + QString::number(rounds);
    return rule_line() + n + QStringLiteral("Round ") + of + QStringLiteral(" closed | No More Bets | Next Round in ") +
           QString::number(result_seconds) + QStringLiteral(" seconds") + n + rule_line() + n +
           QStringLiteral("Winning number: ") + landed + n + rule_line() + n +
           QStringLiteral("Winning Players: Round ") + of + n + rule_line();
}

QString round_winners_end_text(int round, int rounds)
{
    return rule_line() + crlf() + QStringLiteral("End Of Winning Players: Round ") + QString::number(round) +
           QStringLiteral(" of ") + QString::number(rounds) + crlf() + rule_line();
}

// The lover sentence is added only when has_lover is true; the referral sentence is always
// appended, even with an empty referrer. The reserve is only a capacity hint.
QString join_event_text(QStringView name, QStringView lover, QStringView referrer)
{
    static const QString kJoined = QStringLiteral(" has joined the game!");
    static const QString kSplit = QStringLiteral(
        " If the player secures a win, the winnings will be split evenly between them and their lover, ");
    static const QString kAdditionally = QStringLiteral(" Additionally, ");
    static const QString kBonus = QStringLiteral(" is eligible for a referral bonus, regardless of the outcome.");
    QString out;
    out.reserve(kJoined.size() + kSplit.size() + kAdditionally.size() + kBonus.size() +
                2 * (name.size() + lover.size() + referrer.size()) + 10);
    append_quoted(out, name);
    out += kJoined;
    if (has_lover(lover)) {
        out += kSplit;
        append_quoted(out, lover);
        out += u'.';
    }
    out += kAdditionally;
    append_quoted(out, referrer);
    out += kBonus;
    // Event texts end in CRLF, whereas the round texts end in the rule line.
    out += kCrLf;
    return out;
}

QString exit_event_text(QStringView name)
{
    QString out;
    out.reserve(2 * name.size() + 16);
    append_quoted(out, name);
    out += QLatin1StringView(" exit game.");
    out += kCrLf;
    return out;
}

// Unlike the event texts, this line has no trailing CRLF.
QString win_line(QStringView name, qint64 amount)
{
    QString out;
    out.reserve(2 * name.size() + 30);
    append_quoted(out, name);
    out += QLatin1StringView(" wins ");
    append_number(out, amount);
    return out;
}

QString keepers_summary(const EndGameSummary &s)
{
    const QString n = crlf();
    const QString word = money_word(s.room);
    QString out = game_over_head(s);
    for (int k = 0; k < 3; ++k) {
        const EndGamePlace &p = s.places[std::size_t(k)];
        // A place nobody holds is no keeper: it is left out of the summary.
        if (is_empty_marker(p.name))
            continue;
        out += QStringLiteral("Keeper ") + QString::number(k + 1) + QStringLiteral(": ") + n;
        out += kTwelveBlanks + quoted_name(p.name) + ordinal_place_text(k) + p.balance +
               QStringLiteral(".") + n;
        // The balance and prize are the server's strings, so no number formatting happens here.
        out += kTwelveBlanks + QStringLiteral("The prize of ") + p.prize + u' ' + word;
        if (has_lover(p.lover))
            out += QStringLiteral(" is awarded, split evenly between them and their lover, ") + quoted_name(p.lover) +
                   QStringLiteral(".");
        else
            out += QStringLiteral(" is awarded to them.");
        // Two CRLFs leave a blank line between keeper blocks.
        out += n + n;
    }
    // For example, if only place 0 is held, the output is the head, one Keeper block and the
    // closing rule.
    return out + rule_line() + n;
}

QString dasher_summary(const EndGameSummary &s)
{
    const QString n = crlf();
    const QString word = money_word(s.room);
    const EndGamePlace &p = s.places[0];
    QString out = game_over_head(s);
    out += QStringLiteral("Dasher: ") + n;
    // Unlike the keepers summary, an unheld Dasher place is still printed, with "-" as the name.
    out += kTwelveBlanks + quoted_name(shown_place_name(p.name)) +
           QStringLiteral(" secures the top position with a balance of ") + p.balance + QStringLiteral(".") + n;
    // With a lover the paragraph ends in a blank line; without one it ends in a single CRLF, so
    // the closing rule follows directly.
    if (has_lover(p.lover))
        out += kTwelveBlanks + QStringLiteral("They and ") + quoted_name(p.lover) +
               QStringLiteral(" take home the entire prize pool, which is split evenly between them, amounting to ") +
               s.dasher_prize + u' ' + word + QStringLiteral(".") + n + n;
    else
        out += kTwelveBlanks + QStringLiteral("They takes home the entire prize pool, amounting to ") + s.dasher_prize +
               u' ' + word + QStringLiteral(".") + n;
    return out + rule_line() + n;
}

namespace {

// Endings 11..13 in the last two digits take "th": 1 gives 1st, 12 gives 12th, 22 gives 22nd, 113
// gives 113th.
QString ordinal(int n)
{
    const int tens = n % 100;
    const int last = n % 10;
    const char *suffix = (tens >= 11 && tens <= 13) ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return QString::number(n) + QString::fromLatin1(suffix);
}

} // namespace

// Only the paid places are searched (one for Dasher, three for Keepers). A name match replaces the
// passed rank with its place number; an empty me never matches.
QString my_result_text(const EndGameSummary &s, bool dasher, const QString &me, int rank, int players)
{
    const int paid_places = dasher ? 1 : 3;
    const EndGamePlace *won = nullptr;
    for (int k = 0; k < paid_places; ++k) {
        const EndGamePlace &p = s.places[std::size_t(k)];
        if (!me.isEmpty() && p.name == me) {
            won = &p;
            rank = k + 1;
            break;
        }
    }
    // No winning place and no known rank gives an empty text.
    if (rank <= 0)
        return {};
    // max keeps the place from exceeding the count when the player count lags: rank 3 with 2
    // players reads "3rd of 3 players."
    QString out = QStringLiteral("Your final place: ") + ordinal(rank) + QStringLiteral(" of ") +
                  QString::number(std::max(players, rank)) + QStringLiteral(" players. ");
    if (!won)
        return out + QStringLiteral("No prize this time.");
    // A Dasher winner gets the pool-wide dasher_prize; a keeper gets their own place's prize.
    out += QStringLiteral("Your prize: ") + (dasher ? s.dasher_prize : won->prize) + u' ' + money_word(s.room);
    if (has_lover(won->lover))
        out += QStringLiteral(", split evenly with your lover ") + quoted_name(won->lover);
    return out + u'.';
}

QString rng_text(const QString &k1, const QString &k2, const QString &seed, const QString &numbers)
{
    const QString r = rule_line();
    const QString n = crlf();
    return r + n + QStringLiteral("Random Numbers Generator - Module Configuration:") + n + r + n +
           QStringLiteral("K1=") + k1 + n + QStringLiteral("K2=") + k2 + n + QStringLiteral("Rand Seed=") + seed + n +
           r + n + QStringLiteral("Current Game - Random Numbers List:") + n + r + n + numbers + n + r + n +
           QStringLiteral("Note: RNG Tester can prove the game was fair and random.") + n + r;
}

// For example, "a/b c" becomes "a_b_c". A name made only of dots, such as "..", would name a
// directory, so it becomes "_". Each input character gives one output character, so the limit caps
// both.
QString safe_file_stem(const QString &game_id)
{
    constexpr qsizetype kMaxStem = 100;
    QString stem;
    stem.reserve(std::min(game_id.size(), kMaxStem));
    bool only_dots = true;
    for (QChar c : game_id) {
        if (stem.size() >= kMaxStem)
            break;
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'-' || u == u'_';
        stem.append(keep ? c : QChar(u'_'));
        only_dots = only_dots && u == u'.';
    }
    if (stem.isEmpty() || only_dots)
        return QStringLiteral("_");
    return stem;
}

QString game_log_file_name(const QString &game_id, int room)
{
    // The room's log_suffix sits between the stem and ".log".
    return safe_file_stem(game_id) + room_info(room).log_suffix.toString() + QStringLiteral(".log");
}

// C++ division truncates toward zero, so a negative remainder is moved into 0..999 by borrowing
// one second. For example, -1500 gives q -1, r -500, which becomes q -2, r 500.
int seconds_shown(int tag_ms)
{
    int q = tag_ms / 1000;
    int r = tag_ms % 1000;
    if (r < 0) {
        r += 1000;
        q -= 1;
    }
    // Testing != 0 rather than == 1 also catches odd negative q, where % 2 yields -1. So 2500
    // stays 2, 3500 becomes 4, and -1500 stays -2.
    if (r > 500 || (r == 500 && (q % 2) != 0))
        q += 1;
    return q;
}

// Accepts only one or two digits, with no leading zero, up to 36. "37" and "00" give None and "0"
// gives Green. is_red decides Red or Yellow for 1..36.
LandedColour landed_colour(QStringView number)
{
    if (number.isEmpty() || number.size() > 2)
        return LandedColour::None;
    for (QChar c : number) {
        if (c < u'0' || c > u'9')
            return LandedColour::None;
    }
    if (number.size() == 2 && number[0] == u'0')
        return LandedColour::None; // "07" is not how the wheel writes 7
    const int n = number.toInt();
    if (n > 36)
        return LandedColour::None;
    if (n == 0)
        return LandedColour::Green;
    return is_red(n) ? LandedColour::Red : LandedColour::Yellow;
}

} // namespace dk
