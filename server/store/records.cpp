/*
 * Reads and writes the records of games, tickets, payments and accounts through statements
 * prepared on db_. Most writers bind their values in placeholder order and return whether the
 * statement ran. The readers for an account bind it with a range of days widened to whole days.
 * They turn each row into a QStringList of display texts, with money through money_text and stamps
 * split into a time and a date. games_of first gathers a day's finished games, then asks for each
 * room in a fixed list and appends one fixed-size block of fields per room.
 */
#include "server/store/records.h"

#include "server/net/wire_line.h"
#include "server/store/database.h"
#include "server/store/timestamps.h"

namespace dk::srv {
namespace {

// Inclusive lower bound of a BETWEEN range: the day's text followed by midnight, in the same
// yyyy-MM-dd HH:mm:ss shape as the stamps it is compared with.
QString day_start(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Inclusive upper bound, the last whole second of the day, so a range from one day to the same day
// covers all of it.
QString day_end(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

// In a "yyyy-MM-dd HH:mm:ss" stamp, characters 11 to 18 are the HH:mm:ss after the date and the
// space. A shorter or empty stamp gives what is there, possibly nothing.
QString time_part(const QString &stamp)
{
    return stamp.mid(11, 8);
}

// The first ten characters, the yyyy-MM-dd date. A null column read as empty text stays empty.
QString date_part(const QString &stamp)
{
    return stamp.left(10);
}

} // namespace

// Uses the highest row id plus one, not a count of games. An empty table gives 1 through coalesce.
// For example, a highest id of 41 yields the day's yyyyMMdd, then "-42".
QString Records::next_game_id(const QDate &day)
{
    Statement s = db_.prepare("SELECT coalesce(max(id), 0) + 1 FROM games");
    const qint64 n = s.next() ? s.int64(0) : 1;
    return day.toString(QStringLiteral("yyyyMMdd")) + u'-' + QString::number(n);
}

// started_at is first set to the planned start; game_started later overwrites it with the real
// one. k1, k2 and seed are widened to qint64 to take the 64-bit bind.
bool Records::game_announced(const GameHeader &g)
{
    Statement s = db_.prepare("INSERT INTO games (game_id, announced_at, started_at, k1, k2, seed, start_balance, "
                              "end_balance, rounds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, g.game_id).bind(2, stamp_text(g.announced_at)).bind(3, stamp_text(g.starts_at));
    s.bind(4, qint64(g.k1)).bind(5, qint64(g.k2)).bind(6, qint64(g.seed));
    s.bind(7, g.start_balance).bind(8, g.end_balance).bind(9, g.rounds);
    return s.run();
}

bool Records::game_started(const QString &game_id, const QDateTime &at)
{
    Statement s = db_.prepare("UPDATE games SET started_at = ? WHERE game_id = ?");
    s.bind(1, stamp_text(at)).bind(2, game_id);
    return s.run();
}

bool Records::game_finished(const QString &game_id, const QDateTime &at, int rounds_played, const QString &numbers)
{
    Statement s = db_.prepare("UPDATE games SET finished_at = ?, rounds_played = ?, numbers = ? WHERE game_id = ?");
    s.bind(1, stamp_text(at)).bind(2, rounds_played).bind(3, numbers).bind(4, game_id);
    return s.run();
}

// Closes every game still lacking finished_at, leaving rounds_played and numbers as they were.
// Returns the number of rows changed, or 0 when the statement fails.
int Records::end_interrupted_games(const QDateTime &at)
{
    Statement s = db_.prepare("UPDATE games SET finished_at = ? WHERE finished_at IS NULL");
    s.bind(1, stamp_text(at));
    return s.run() ? int(db_.changes()) : 0;
}

// Only status 0 tickets, in id order. The amount is fun_units when positive, otherwise
// price_cents. A missing referrer reads as 0.
QList<SoldTicket> Records::held_tickets(const QString &game_id, const QString &room)
{
    QList<SoldTicket> out;
    Statement s = db_.prepare("SELECT id, account_id, coalesce(referrer_id, 0), "
                              "CASE WHEN fun_units > 0 THEN fun_units ELSE price_cents END "
                              "FROM tickets WHERE game_id = ? AND room = ? AND status = 0 ORDER BY id");
    s.bind(1, game_id).bind(2, room);
    while (s.next())
        out.append({s.int64(0), s.int64(1), s.int64(2), s.int64(3)});
    return out;
}

// 0 when no ticket has that id.
qint64 Records::ticket_owner(qint64 ticket_id)
{
    Statement s = db_.prepare("SELECT account_id FROM tickets WHERE id = ?");
    s.bind(1, ticket_id);
    return s.next() ? s.int64(0) : 0;
}

// Each row is the payment id, the amount as money text and the whole creation stamp.
QList<QStringList> Records::deposits(qint64 account_id, const QDate &from, const QDate &to)
{
    QList<QStringList> out;
    Statement s = db_.prepare("SELECT payment_id, amount_cents, created_at FROM deposits "
                              "WHERE account_id = ? AND created_at BETWEEN ? AND ? ORDER BY id");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next())
        out.append({s.text(0), money_text(s.int64(1)), s.text(2)});
    return out;
}

QList<QStringList> Records::tickets(qint64 account_id, const QDate &from, const QDate &to)
{
    // Paid rooms only: the cashier counts tokens, and Fun Room seats cost none.
    QList<QStringList> out;
    // fun_units = 0 keeps the paid seats, and status 1 is left out. A ticket without a lover gets
    // an empty lover name from the left join. Each row is id, game, lover, price, time and date.
    Statement s = db_.prepare(
        "SELECT t.id, t.game_id, coalesce(l.name, ''), t.price_cents, t.created_at FROM tickets t "
        "LEFT JOIN accounts l ON l.id = t.lover_id WHERE t.account_id = ? AND t.fun_units = 0 AND t.status <> 1 "
        "AND t.created_at BETWEEN ? AND ? ORDER BY t.id");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next()) {
        const QString at = s.text(4);
        out.append({s.text(0), s.text(1), s.text(2), money_text(s.int64(3)), time_part(at), date_part(at)});
    }
    return out;
}

QList<QStringList> Records::referrals(qint64 account_id, const QDate &from, const QDate &to)
{
    QList<QStringList> out;
    // Accounts this account referred, chosen by registration time. Each row is name, registration
    // date and last-seen date.
    Statement s = db_.prepare("SELECT name, registered_at, last_seen FROM accounts WHERE referrer_id = ? "
                              "AND registered_at BETWEEN ? AND ? ORDER BY id");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next())
        out.append({s.text(0), date_part(s.text(1)), date_part(s.text(2))});
    return out;
}

QList<QStringList> Records::referral_earnings(qint64 account_id, const QDate &from, const QDate &to)
{
    QList<QStringList> out;
    // Each row is the player's name, then ticket price, balance after and earnings as money text,
    // then time and date.
    Statement s =
        db_.prepare("SELECT p.name, r.ticket_price_cents, r.balance_after_cents, r.earnings_cents, r.created_at "
                    "FROM referral_earnings r JOIN accounts p ON p.id = r.player_id WHERE r.referrer_id = ? "
                    "AND r.created_at BETWEEN ? AND ? ORDER BY r.id");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next()) {
        const QString at = s.text(4);
        out.append({s.text(0), money_text(s.int64(1)), money_text(s.int64(2)), money_text(s.int64(3)), time_part(at),
                    date_part(at)});
    }
    return out;
}

QList<QStringList> Records::fans(qint64 account_id, const QDate &from, const QDate &to)
{
    QList<QStringList> out;
    // Unlike referrals, chosen by last_seen within the range and listed most recently seen first.
    Statement s = db_.prepare("SELECT name, registered_at, last_seen FROM accounts WHERE lover_id = ? "
                              "AND last_seen BETWEEN ? AND ? ORDER BY last_seen DESC");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next())
        out.append({s.text(0), date_part(s.text(1)), date_part(s.text(2))});
    return out;
}

QList<QStringList> Records::winnings(qint64 account_id, const QDate &from, const QDate &to)
{
    // A prize shared with a lover is listed whole, with the lover; both the
    // winner and the lover see the row and the cashier shows each one half.
    QList<QStringList> out;
    // ?1 is used twice, so the one bound account id matches either the winner or the lover; three
    // binds fill the three numbered placeholders.
    Statement s = db_.prepare(
        "SELECT w.id, w.game_id, p.name, coalesce(l.name, ''), w.prize_cents, w.created_at FROM winnings w "
        "JOIN accounts p ON p.id = w.account_id LEFT JOIN accounts l ON l.id = w.lover_id "
        "WHERE (w.account_id = ?1 OR w.lover_id = ?1) AND w.fun_units = 0 AND w.created_at BETWEEN ?2 AND ?3 "
        "ORDER BY w.id");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next()) {
        const QString at = s.text(5);
        out.append({s.text(0), s.text(1), s.text(2), s.text(3), money_text(s.int64(4)), time_part(at), date_part(at)});
    }
    return out;
}

QList<QStringList> Records::withdraws(qint64 account_id, const QDate &from, const QDate &to)
{
    QList<QStringList> out;
    // processed_at reads as empty text while unset. Each row has nine texts, the creation stamp
    // split into time and date.
    Statement s = db_.prepare("SELECT id, amount_cents, destination, currency, wallet, status, created_at, "
                              "coalesce(processed_at, '') FROM withdraws WHERE account_id = ? "
                              "AND created_at BETWEEN ? AND ? ORDER BY id");
    s.bind(1, account_id).bind(2, day_start(from)).bind(3, day_end(to));
    while (s.next()) {
        const QString at = s.text(6);
        out.append({s.text(0), money_text(s.int64(1)), s.text(2), s.text(3), s.text(4), s.text(5), time_part(at),
                    date_part(at), s.text(7)});
    }
    return out;
}

QList<QStringList> Records::games_of(const QDate &day)
{
    // The rooms in the order their blocks appear in each game's list. Every room adds 21 fields:
    // status, mode, three blocks of six, then the dasher prize. A game's list thus has 5 + 4 × 21
    // + 3 = 92 fields.
    static const char *const kRooms[] = {"r100", "r5", "r10", "r25"};
    QList<QStringList> out;
    Statement g = db_.prepare("SELECT game_id, started_at, k1, k2, seed, start_balance, end_balance, rounds FROM games "
                              "WHERE started_at BETWEEN ? AND ? AND finished_at IS NOT NULL ORDER BY started_at");
    g.bind(1, day_start(day)).bind(2, day_end(day));
    struct Head {
        QStringList values;
        QStringList tail;
    };
    QList<Head> heads;
    // All game rows are read to the end before any room statement is prepared.
    while (g.next()) {
        heads.append(
            {{g.text(0), time_part(g.text(1)), g.text(2), g.text(3), g.text(4)}, {g.text(5), g.text(6), g.text(7)}});
    }
    for (Head &h : heads) {
        QStringList values = h.values;
        for (const char *room : kRooms) {
            Statement r = db_.prepare(
                "SELECT gr.status, gr.mode, gr.dasher_prize_cents, "
                "gr.kp1_prize_cents, gr.kp1_name, a1.avatar_digest, gr.kp1_lover, l1.avatar_digest, gr.kp1_balance, "
                "gr.kp2_prize_cents, gr.kp2_name, a2.avatar_digest, gr.kp2_lover, l2.avatar_digest, gr.kp2_balance, "
                "gr.kp3_prize_cents, gr.kp3_name, a3.avatar_digest, gr.kp3_lover, l3.avatar_digest, gr.kp3_balance "
                "FROM game_rooms gr "
                "LEFT JOIN accounts a1 ON a1.name = gr.kp1_name LEFT JOIN accounts l1 ON l1.name = gr.kp1_lover "
                "LEFT JOIN accounts a2 ON a2.name = gr.kp2_name LEFT JOIN accounts l2 ON l2.name = gr.kp2_lover "
                "LEFT JOIN accounts a3 ON a3.name = gr.kp3_name LEFT JOIN accounts l3 ON l3.name = gr.kp3_lover "
                "WHERE gr.game_id = ? AND gr.room = ?");
            r.bind(1, values[0]).bind(2, QString::fromLatin1(room));
            // A room with no row still adds its 21 fields: status "3", mode "0", three blocks with
            // a "0" prize, blank names and avatars and a "0" balance, then a "0" dasher prize.
            // This keeps every game's list the same length.
            if (!r.next()) {
                values << QStringLiteral("3") << QStringLiteral("0");
                for (int k = 0; k < 3; ++k)
                    values << QStringLiteral("0") << QString() << QString() << QString() << QString()
                           << QStringLiteral("0");
                values << QStringLiteral("0");
                continue;
            }
            values << r.text(0) << r.text(1);
            for (int k = 0; k < 3; ++k) {
                // The first column of place k's block: 3, 9 and 15. The prize comes first, then
                // name, avatar, lover, lover avatar and balance at c + 5; a null balance becomes
                // "0".
                const int c = 3 + 6 * k;
                values << money_text(r.int64(c)) << r.text(c + 1) << r.text(c + 2) << r.text(c + 3) << r.text(c + 4)
                       << (r.is_null(c + 5) ? QStringLiteral("0") : QString::number(r.int64(c + 5)));
            }
            // The dasher prize, selected as column 2, is placed after the three place blocks.
            values << money_text(r.int64(2));
        }
        // The start balance, end balance and rounds come after all room blocks.
        values += h.tail;
        out.append(values);
    }
    return out;
}

} // namespace dk::srv
