#pragma once

#include "core/game/rooms.h"

#include <QString>
#include <QStringView>

#include <array>

namespace dk {

// The texts the game writes into the room logs, the headline and the table,
// character for character. "CRLF" breaks lines inside one log item.

inline constexpr QStringView kCrLf = u"\r\n";

// 71 "-" characters.
const QString &rule_line();

QString money_word(int room);

// Before game: the announcement appended to every room selling tickets.
QString announcement_text(const QString &game_id, const QString &game_start_time);
// Start game: a room's game begun or canceled.
QString game_begun_text(const QString &game_id, const QString &game_start_time);
QString game_canceled_text(const QString &game_id, const QString &game_start_time);

// "Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 300": a room's info
// after a game announcement, and the table's line.
QString game_info_text(int start_balance, int end_balance, int rounds);
// The same as the game load writes it: there the 5-token room has always
// written "Keepers Mod: ".
QString room_game_info_text(int room, int start_balance, int end_balance, int rounds);
// The table's caption after a join.
QString table_caption_text(int start_balance, int end_balance, int rounds);

QString round_opened_text(int round, int rounds, int bet_seconds);
QString round_closed_text(int round, int rounds, int result_seconds, const QString &landed_number);
QString round_winners_end_text(int round, int rounds);

QString join_event_text(QStringView name, QStringView lover, QStringView referrer);
QString exit_event_text(QStringView name);
QString win_line(QStringView name, qint64 amount);
inline QString join_event_text(const QString &name, const QString &lover, const QString &referrer)
{
    return join_event_text(QStringView(name), QStringView(lover), QStringView(referrer));
}
inline QString exit_event_text(const QString &name) { return exit_event_text(QStringView(name)); }
inline QString win_line(const QString &name, qint64 amount) { return win_line(QStringView(name), amount); }

// One place of an end-game message: name, lover, balance and prize as sent.
struct EndGamePlace {
    QString name;
    QString lover;
    QString balance;
    QString prize;
};

struct EndGameSummary {
    int room = 0; // for the money word; -1 for a room code none of the five
    QString game_over_text;
    QString dasher_prize;
    std::array<EndGamePlace, 3> places;
};

QString keepers_summary(const EndGameSummary &s);
QString dasher_summary(const EndGameSummary &s);

// The player's own end of a game: "Your final place: 2nd of 14 players. Your
// prize: 56 tokens." (", split evenly with your lover 'amy'." with a lover),
// or "... No prize this time." A place among the winners comes from the
// summary (by name); otherwise rank is the player's rank in the room (0 when
// unknown, which gives an empty text).
QString my_result_text(const EndGameSummary &s, bool dasher, const QString &me, int rank, int players);

QString rng_text(const QString &k1, const QString &k2, const QString &seed, const QString &numbers);

// The saved log of a room: the game id made safe as a file name (letters,
// digits, ".", "-" and "_" kept, anything else "_"; an empty name or one of
// dots only is "_"; at most 100 characters) + "_R25" + ".log".
QString safe_file_stem(const QString &game_id);
QString game_log_file_name(const QString &game_id, int room);

// Seconds of a count-down tag in milliseconds, rounded to the nearest whole
// second with halves to the even neighbour (2500 shows 2, 3500 shows 4).
int seconds_shown(int tag_ms);

// The colour a landed number shows in the history: green and centred for
// "0", red right-aligned, black numbers yellow left-aligned; anything else is
// not a number of the wheel.
enum class LandedColour { None, Green, Red, Yellow };
LandedColour landed_colour(QStringView number);

} // namespace dk
