/*
 * Builds the how-to-play page as HTML from the live ServerOptions, the room list and the bet
 * catalogue. Each section function fills a fixed text with QString::arg, and help_page joins the
 * five sections inside site_page. Every number a player reads (times, splits, limits, counts)
 * comes from those sources rather than from the text.
 */
#include "server/web/help_page.h"

#include "core/table/bet_catalogue.h"
#include "server/game/rooms.h"
#include "server/server_options.h"
#include "server/web/site_html.h"

namespace dk::srv {
namespace {

QString room_name(const RoomInfo &room)
{
    // A paid room is named by its ticket price: a price of 5 gives "5 Tokens Room".
    return room.fun_room ? QStringLiteral("Fun Room") : QStringLiteral("%1 Tokens Room").arg(room.price);
}

QString seconds_text(int ms)
{
    // ServerOptions::seconds turns the option's milliseconds into whole seconds; only exactly 1
    // takes the singular.
    const int s = ServerOptions::seconds(ms);
    return s == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(s);
}

QString numbers_text(const Bet &bet)
{
    // The covered numbers in the catalogue's order, joined by comma and space: three numbers 1, 2
    // and 3 read "1, 2, 3".
    QStringList parts;
    for (int n : bet.numbers)
        parts << QString::number(n);
    return parts.join(u", ");
}

QString rooms_section(const ServerOptions &o)
{
    QString rows;
    // One table row per room, in the order all_rooms gives them; a fun room costs a credit rather
    // than tokens.
    for (const RoomInfo &room : all_rooms()) {
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(room_name(room), room.code.toString(),
                         room.fun_room ? QStringLiteral("1 Fun Room credit")
                                       : QStringLiteral("%1 tokens from your deposits").arg(room.price));
    }
    // Single-argument arg calls fill the lowest marker left, so they must stay in the order %1 to
    // %4. rows goes last, into the last marker, so nothing inside it is scanned for markers
    // afterwards.
    return QStringLiteral("<h2 id=\"rooms\">Rooms and tickets</h2>\n"
                          "<p>Five rooms play side by side on one schedule. You join one room per game by buying its "
                          "ticket while tickets are on sale (for %1 before each game), or while the game runs up to "
                          "round %2. A room needs at least %3 to start; otherwise it is canceled and every ticket is "
                          "refunded. The Fun Room is played for units and costs a Fun Room credit; the other rooms are "
                          "played for tokens.</p>\n"
                          "<div class=\"wide\"><table><tr><th>Room</th><th>Code</th><th>Ticket</th></tr>\n"
                          "%4</table></div>\n")
        .arg(seconds_text(o.ticket_ms))
        .arg(o.late_join_limit())
        .arg(o.min_players == 1 ? QStringLiteral("1 player") : QStringLiteral("%1 players").arg(o.min_players))
        .arg(rows);
}

QString game_section(const ServerOptions &o)
{
    // %3 to %5 are filled in one call from the three duration texts. A percent sign written after
    // a marker, as in "%6%", is not itself a marker and stays in the text.
    return QStringLiteral(
               "<h2 id=\"game\">A game</h2>\n"
               "<p>Every player of a room starts with the same balance of <b>%1</b> and plays <b>%2</b> rounds "
               "of single-zero roulette. In each round bets are open for %3; then the wheel stops, the "
               "winners are paid, and the next round starts %4 later. After a game the next one is announced "
               "%5 later.</p>\n"
               "<h3 id=\"keepers\">Keepers Mode</h3>\n"
               "<p>When the last round is over, the three richest players of the room are its Keepers and take "
               "the winners' pool: Keeper 1: %6%, Keeper 2: %7%, Keeper 3: %8%. Between equal balances, the "
               "player who reached the balance first is ahead.</p>\n"
               "<h3 id=\"dasher\">Dasher Mode</h3>\n"
               "<p>The first player whose balance reaches <b>%9</b> at the end of a round is the Dasher: the game "
               "of that room ends at once and the Dasher takes the whole pool (Dasher: 100%).</p>\n")
        .arg(o.start_balance)
        .arg(o.rounds)
        .arg(seconds_text(o.bet_ms), seconds_text(o.result_ms), seconds_text(o.pause_ms))
        .arg(o.split.keeper1)
        .arg(o.split.keeper2)
        .arg(o.split.keeper3)
        .arg(o.end_balance);
}

QString prizes_section(const ServerOptions &o)
{
    // %1 to %3 take the winners', system and referrals' shares, in that order.
    return QStringLiteral(
               "<h2 id=\"prizes\">Prizes</h2>\n"
               "<p>The ticket sales of a room are split Winners: %1%, System: %2%, Referrals: %3%. The winners' "
               "share is the pool the Keepers or the Dasher take. The referrals' share of each ticket goes to "
               "the player who referred its buyer, whatever the outcome.</p>\n"
               "<p>A prize is shared with the player's lover (\"my lover\"): each receives half. Prizes are paid "
               "into the Winnings Balance; the Fun Room pays its prizes back as Fun Room credits.</p>\n")
        .arg(o.split.winners)
        .arg(o.split.system)
        .arg(o.split.referrals);
}

QString bets_section(const ServerOptions &o)
{
    QString kinds;
    // First table: one row per bet kind, with its payout text and the kind's minimum and maximum
    // from the limits option.
    for (const BetKindInfo &k : BetCatalogue::kinds()) {
        kinds += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"num\">%3</td><td class=\"num\">%4</td></tr>\n")
                     .arg(html(k.limits_row_name), k.payout_text.toString())
                     .arg(o.limits.min(k.kind))
                     .arg(o.limits.max(k.kind));
    }
    QString bets;
    // Second table: every bet of the catalogue, each row with an id of "bet-" and its code so a
    // link can jump to it; its limits are those of its kind.
    for (const Bet &bet : BetCatalogue::instance().bets()) {
        const BetKindInfo &k = BetCatalogue::kind_info(bet.kind);
        bets += QStringLiteral("<tr id=\"bet-%1\"><td class=\"num\">%1</td><td>%2</td><td>%3</td>"
                               "<td class=\"payout\">%4</td><td class=\"num\">%5</td><td class=\"num\">%6</td></tr>\n")
                    .arg(bet.code)
                    .arg(html(bet.display_name), numbers_text(bet), k.payout_text.toString())
                    .arg(o.limits.min(bet.kind))
                    .arg(o.limits.max(bet.kind));
    }
    // kinds and bets go in through one two-argument arg, which replaces %2 and %3 in a single
    // pass, so marker-like text inside the rows is left as written.
    return QStringLiteral(
               "<h2 id=\"bets\">Bets</h2>\n"
               "<p>The board has %1 bets. A bet that covers the landed number returns its stake and pays as "
               "listed; the others are lost. Zero is covered only by the bets that name it. Each single bet must "
               "stay within its kind's limits, and all of a round's bets within your balance.</p>\n"
               "<div class=\"wide\"><table><tr><th>Kind</th><th>Pays</th><th>Minimum</th><th>Maximum</th></tr>\n"
               "%2</table></div>\n"
               "<div class=\"wide\"><table id=\"bet-list\"><tr><th>Code</th><th>Bet</th><th>Numbers</th><th>Pays</th>"
               "<th>Minimum</th><th>Maximum</th></tr>\n%3</table></div>\n")
        .arg(kBetCount)
        .arg(kinds, bets);
}

QString verify_section()
{
    // Fixed text, independent of the options: it describes the generator that players check a
    // finished game's K1, K2 and seed against.
    return QStringLiteral(
        "<h2 id=\"verify\">Checking a game with the RNG tester</h2>\n"
        "<p>The numbers of a game are drawn before it starts from a published generator. After the game the "
        "server publishes its three parameters, K1, K2 and the seed; your client fills them into the RNG "
        "tester by itself (you may also type them in). \"Generate Random Numbers\" lists the first 1000 "
        "numbers of the generator: the first ones are the game's landed numbers, round by round, and the "
        "counts show how often each bet would have won.</p>\n"
        "<p>The generator: starting from the seed, each round the state becomes state &times; K1 + K2 "
        "(modulo 2<sup>32</sup>), and the landed number is bits 16 to 30 of the state, modulo 37. The first "
        "round uses the state after one step, never the seed itself.</p>\n");
}

} // namespace

QString help_page(const ServerOptions &options)
{
    // Sections appear in this order, each under an h2 with an id that links can target.
    return site_page(u"How to play", rooms_section(options) + game_section(options) + prizes_section(options) +
                                         bets_section(options) + verify_section());
}

} // namespace dk::srv
