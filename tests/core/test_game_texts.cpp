// The texts the game writes, character for character, and the small rules
// behind the table's count-downs and the number history.

#include "core/game/game_texts.h"

#include <QTest>

using namespace dk;

namespace {

// R is the 71-dash rule, N the CRLF line end, and B12 the 12-space indent used in the summaries.
const QString R = QString(71, u'-');
const QString N = QStringLiteral("\r\n");
const QString B12 = QString(12, u' ');

// Builds an end-of-game summary with a dasher prize of 160 and three places, each holding name,
// lover, balance and prize. "`" marks an empty value; the third place has no holder.
EndGameSummary summary(int room, const QString &lover1)
{
    EndGameSummary s;
    s.room = room;
    s.game_over_text = QStringLiteral("Keepers won");
    s.dasher_prize = QStringLiteral("160");
    s.places[0] = {QStringLiteral("o'neil"), lover1, QStringLiteral("2500"), QStringLiteral("80")};
    s.places[1] = {QStringLiteral("bob"), QStringLiteral("`"), QStringLiteral("2400"), QStringLiteral("56")};
    s.places[2] = {QStringLiteral("`"), QStringLiteral("`"), QStringLiteral("0"), QStringLiteral("24")};
    return s;
}

} // namespace

class TestGameTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seconds_round_half_to_even_data()
    {
        // Each row gives milliseconds and the whole seconds shown.
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("seconds");
        // An exact half goes to the even neighbour: 2500 gives 2 and 3500 gives 4. Off-half values
        // such as 4750 and 4250 round to 5 and 4.
        QTest::newRow("2500") << 2500 << 2;
        QTest::newRow("3500") << 3500 << 4;
        QTest::newRow("4750") << 4750 << 5;
        QTest::newRow("4250") << 4250 << 4;
        QTest::newRow("500") << 500 << 0;
        QTest::newRow("1500") << 1500 << 2;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("-250") << -250 << 0;
        // The same rule holds below zero: -500 gives 0 and -1500 gives -2.
        QTest::newRow("-500") << -500 << 0;
        QTest::newRow("-1500") << -1500 << -2;
        QTest::newRow("20000") << 20000 << 20;
    }
    void seconds_round_half_to_even()
    {
        QFETCH(int, ms);
        QFETCH(int, seconds);
        QCOMPARE(seconds_shown(ms), seconds);
    }

    void landed_colours_data()
    {
        // Each row gives the number text and the expected colour. Rows named black expect the
        // Yellow value.
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("colour");
        QTest::newRow("0") << "0" << int(LandedColour::Green);
        QTest::newRow("1 red") << "1" << int(LandedColour::Red);
        QTest::newRow("2 black") << "2" << int(LandedColour::Yellow);
        QTest::newRow("10 black") << "10" << int(LandedColour::Yellow);
        QTest::newRow("11 black") << "11" << int(LandedColour::Yellow);
        QTest::newRow("12 red") << "12" << int(LandedColour::Red);
        QTest::newRow("19 red") << "19" << int(LandedColour::Red);
        QTest::newRow("28 black") << "28" << int(LandedColour::Yellow);
        QTest::newRow("29 black") << "29" << int(LandedColour::Yellow);
        QTest::newRow("36 red") << "36" << int(LandedColour::Red);
        // Only canonical texts from 0 to 36 get a colour; 37, -1, "07", "`", the empty text and
        // "x" get None.
        QTest::newRow("37") << "37" << int(LandedColour::None);
        QTest::newRow("-1") << "-1" << int(LandedColour::None);
        QTest::newRow("07") << "07" << int(LandedColour::None);
        QTest::newRow("marker") << "`" << int(LandedColour::None);
        QTest::newRow("empty") << "" << int(LandedColour::None);
        QTest::newRow("x") << "x" << int(LandedColour::None);
    }
    void landed_colours()
    {
        QFETCH(QString, number);
        QFETCH(int, colour);
        QCOMPARE(int(landed_colour(number)), colour);
    }

    void every_red_number_is_red()
    {
        // The full red set; every other number from 1 to 36 must not come out Red.
        const QList<int> red = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
        for (int n = 1; n <= 36; ++n)
            QCOMPARE(landed_colour(QString::number(n)) == LandedColour::Red, red.contains(n));
    }

    void log_file_names_data()
    {
        // Each row gives a game id, a room and the expected log file name.
        QTest::addColumn<QString>("game_id");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "G100" << int(R0) << "G100_R0.log";
        QTest::newRow("r100") << "2026-01-05.7" << int(R100) << "2026-01-05.7_R100.log";
        QTest::newRow("r25") << "a_b" << int(R25) << "a_b_R25.log";
        // Slashes, backslashes and colons become '_', while dots are kept.
        QTest::newRow("slashes") << "../../etc/passwd" << int(R5) << ".._.._etc_passwd_R5.log";
        QTest::newRow("backslash drive") << "C:\\x" << int(R10) << "C__x_R10.log";
        // An id made only of dots, an empty id and the "`" marker all become a single '_'.
        QTest::newRow("dots only") << ".." << int(R0) << "__R0.log";
        QTest::newRow("one dot") << "." << int(R0) << "__R0.log";
        QTest::newRow("empty marker") << "`" << int(R0) << "__R0.log";
        QTest::newRow("empty") << "" << int(R0) << "__R0.log";
        // The blank and the non-ASCII letter each become one '_'.
        QTest::newRow("blank and umlaut") << "g ü" << int(R0) << "g___R0.log";
        // Ids longer than 100 characters are cut to their first 100.
        QTest::newRow("long") << QString(300, u'a') << int(R0) << QString(100, u'a') + "_R0.log";
    }
    void log_file_names()
    {
        QFETCH(QString, game_id);
        QFETCH(int, room);
        QFETCH(QString, file);
        QCOMPARE(game_log_file_name(game_id, room), file);
    }

    void room_info_texts()
    {
        QCOMPARE(room_game_info_text(R0, 2000, 5000, 300), QStringLiteral("Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 300"));
        QCOMPARE(room_game_info_text(R5, 2000, 5000, 300), QStringLiteral("Keepers Mod: 2000 | Dasher Mode: 5000 | Rounds: 300"));
        QCOMPARE(room_game_info_text(R100, 1, 2, 3), QStringLiteral("Keepers Mode: 1 | Dasher Mode: 2 | Rounds: 3"));
        QCOMPARE(table_caption_text(2000, 5000, 300),
                 QStringLiteral("Dasher-Keepers Roulette | Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 300"));
        // R0 counts in units; R25 and an unknown room (-1) count in tokens.
        QCOMPARE(money_word(R0), QStringLiteral("units"));
        QCOMPARE(money_word(R25), QStringLiteral("tokens"));
        QCOMPARE(money_word(-1), QStringLiteral("tokens"));
    }

    void keepers_summary_text()
    {
        // Names are quoted with any inner quote doubled. The lover clause appears only for a place
        // with a lover, and each keeper's block ends with a blank line before the closing rule.
        const QString expected =
            R + N + "Game Over: Keepers won" + N + R + N +
            "Keeper 1: " + N + B12 + "'o''neil' secures the 1st place with a balance of 2500." + N + B12 +
            "The prize of 80 tokens is awarded, split evenly between them and their lover, 'amy'." + N + N +
            "Keeper 2: " + N + B12 + "'bob' secures the 2nd place with a balance of 2400." + N + B12 +
            "The prize of 56 tokens is awarded to them." + N + N + R + N;
        // A place nobody holds ("`") is left out: nobody secures it or takes
        // its prize.
        QCOMPARE(keepers_summary(summary(R25, QStringLiteral("amy"))), expected);
        // The same summary in room R0 names the prize in units.
        QVERIFY(keepers_summary(summary(R0, QStringLiteral("amy"))).contains(QStringLiteral("The prize of 80 units is")));
    }

    void the_players_own_result_data()
    {
        // Each row gives the player's name, whether the game had a dasher, the rank argument, the
        // player count and the expected text.
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("dasher");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("expected");
        // A name found among the places takes its place from the summary, not from the rank
        // argument: o'neil with rank 2 is 1st, and bob with rank 1 is 2nd.
        QTest::newRow("keeper with a lover") << "o'neil" << false << 2 << 9
                                             << "Your final place: 1st of 9 players. Your prize: 80 tokens, split evenly "
                                                "with your lover 'amy'.";
        QTest::newRow("second keeper") << "bob" << false << 1 << 9 << "Your final place: 2nd of 9 players. Your prize: 56 tokens.";
        // A name not among the places uses the rank, with English ordinals: 11 gives 11th and 22
        // gives 22nd.
        QTest::newRow("no prize") << "cy" << false << 11 << 12 << "Your final place: 11th of 12 players. No prize this time.";
        QTest::newRow("twenty-second") << "cy" << false << 22 << 30 << "Your final place: 22nd of 30 players. No prize this time.";
        // Under a dasher, first place takes the dasher prize of 160, shared with the lover, and
        // second place gets nothing.
        QTest::newRow("dasher") << "o'neil" << true << 3 << 9
                                << "Your final place: 1st of 9 players. Your prize: 160 tokens, split evenly with your lover 'amy'.";
        QTest::newRow("second under a dasher") << "bob" << true << 2 << 9 << "Your final place: 2nd of 9 players. No prize this time.";
        // Rank 0 for a name not among the places gives an empty text.
        QTest::newRow("rank unknown") << "cy" << false << 0 << 9 << "";
    }
    void the_players_own_result()
    {
        QFETCH(QString, me);
        QFETCH(bool, dasher);
        QFETCH(int, rank);
        QFETCH(int, players);
        QFETCH(QString, expected);
        QCOMPARE(my_result_text(summary(R25, QStringLiteral("amy")), dasher, me, rank, players), expected);
    }

    void dasher_summary_with_and_without_lover()
    {
        // The opening shared by both dasher summaries, naming first place as the top position.
        const QString head = R + N + "Game Over: Keepers won" + N + R + N + "Dasher: " + N + B12 +
                             "'o''neil' secures the top position with a balance of 2500." + N;
        // With a lover, the prize sentence names them both and a blank line comes before the
        // closing rule.
        QCOMPARE(dasher_summary(summary(R5, QStringLiteral("amy"))),
                 head + B12 + "They and 'amy' take home the entire prize pool, which is split evenly between them, "
                              "amounting to 160 tokens." + N + N + R + N);
        // With no lover ("`") there is no blank line before the closing rule, and room R0 names
        // the prize in units.
        QCOMPARE(dasher_summary(summary(R0, QStringLiteral("`"))),
                 head + B12 + "They takes home the entire prize pool, amounting to 160 units." + N + R + N);
    }

    void announcement_and_start_texts()
    {
        // The lines are joined with CRLF, and rules separate the game line, the notice and the
        // warning. The text ends on a rule with no line end after it.
        QCOMPARE(announcement_text("G7", "11:00:00"),
                 "Game Id: G7" + N + R + N + "This is an announcement for an upcoming game that will start at 11:00:00" +
                     N + "In the meantime, please check your Cashier Balance." + N +
                     "Select the room to play and click the Join Game button." + N + R + N + "Warning:" + N + R + N +
                     "Before the game starts, you can purchase a ticket for a gaming room." + N +
                     "If you choose to change rooms during this phase, the system will automatically refund the "
                     "ticket fee." + N + "Once the game begins, the ticket fee will not be refunded." + N + R);
        QCOMPARE(game_begun_text("G7", "11:00:00"),
                 R + N + "Game Id: G7, scheduled to start at 11:00:00, has begun." + N + R);
        QCOMPARE(game_canceled_text("G7", "11:00:00"),
                 R + N + "Game Id: G7 scheduled to start at 11:00:00, has been canceled." + N +
                     "Reason: Insufficient players to start the game in the current room." + N +
                     "Recommendation: Select another room to play." + N + R);
    }

    void round_texts()
    {
        QCOMPARE(round_opened_text(4, 300, 20),
                 R + N + "Round 4 of 300 opened | Place Your Bets | Bets Closing in 20 seconds" + N + R);
        // The closed-round text runs on into the winning number and the heading of the winners
        // list.
        QCOMPARE(round_closed_text(4, 300, 10, "17"),
                 R + N + "Round 4 of 300 closed | No More Bets | Next Round in 10 seconds" + N + R + N +
                     "Winning number: 17" + N + R + N + "Winning Players: Round 4 of 300" + N + R);
        QCOMPARE(round_winners_end_text(4, 300), R + N + "End Of Winning Players: Round 4 of 300" + N + R);
        // A quote inside the player's name is doubled within the quoted name.
        QCOMPARE(win_line("o'neil", 175), QStringLiteral("'o''neil' wins 175"));
    }

    void join_and_exit_texts()
    {
        QCOMPARE(join_event_text("ann", "bob", "cy"),
                 "'ann' has joined the game! If the player secures a win, the winnings will be split evenly between "
                 "them and their lover, 'bob'. Additionally, 'cy' is eligible for a referral bonus, regardless of the "
                 "outcome." + N);
        // A lover of "`" drops the whole sentence about sharing the winnings.
        QCOMPARE(join_event_text("ann", "`", "cy"),
                 "'ann' has joined the game! Additionally, 'cy' is eligible for a referral bonus, regardless of the "
                 "outcome." + N);
        QCOMPARE(exit_event_text("ann"), "'ann' exit game." + N);
    }

    void rng_text_layout()
    {
        // The RNG text lists the generator settings and then the game's numbers, each section
        // between rules, and ends with the tester note and a closing rule.
        QCOMPARE(rng_text("3", "5", "42", "1,2,3"),
                 R + N + "Random Numbers Generator - Module Configuration:" + N + R + N + "K1=3" + N + "K2=5" + N +
                     "Rand Seed=42" + N + R + N + "Current Game - Random Numbers List:" + N + R + N + "1,2,3" + N + R +
                     N + "Note: RNG Tester can prove the game was fair and random." + N + R);
    }
};

QTEST_GUILESS_MAIN(TestGameTexts)
#include "test_game_texts.moc"
