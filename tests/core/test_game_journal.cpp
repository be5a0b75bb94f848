// The games journal and one-click verification: what a client saw, kept in
// its SQLite file across runs, compared with the published generator.

#include "core/rng/game_journal.h"
#include "core/rng/game_verification.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

// K1 = 214013, K2 = 2531011, seed 1000 give 11, 7, 24, 15, 29, ...
const QString kK1 = QStringLiteral("214013");
// The parameters are passed as text, the form in which the journal and verify_game take them.
const QString kK2 = QStringLiteral("2531011");
const QString kSeed = QStringLiteral("1000");

} // namespace

// Each slot makes its own temporary directory, so no slot sees another's journal file.
class TestGameJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kept_across_runs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("games.sqlite"));
        {
            // The journal is given a function that returns its file path; the lambda captures path
            // by value.
            GameJournal journal([path] { return path; });
            journal.record_round(QStringLiteral("G-1"), 1, QStringLiteral("11"));
            journal.record_round(QStringLiteral("G-1"), 2, QStringLiteral("7"));
            journal.record_round(QStringLiteral("G-2"), 1, QStringLiteral("3"));
            journal.record_parameters(QStringLiteral("G-1"), kK1, kK2, kSeed);
            // Nothing is kept without a game or a round.
            journal.record_round(QString(), 1, QStringLiteral("5"));
            journal.record_round(QStringLiteral("G-3"), 0, QStringLiteral("5"));
            // The journal is destroyed at the end of this block, so the one below reopens the file
            // as a fresh run would.
            QVERIFY(journal.is_open());
        }
        GameJournal journal([path] { return path; });
        const auto g1 = journal.game(QStringLiteral("G-1"));
        QVERIFY(g1);
        // G-1 kept its two rounds. G-2 has a round but no parameters. G-3 was only given round 0,
        // so it was never stored.
        QCOMPARE(g1->rounds.size(), 2);
        QCOMPARE(g1->rounds.value(2), QStringLiteral("7"));
        QCOMPARE(g1->k2, kK2);
        // G-2 exists, which makes the dereference valid; it simply has no parameters.
        QVERIFY(!journal.game(QStringLiteral("G-2"))->has_parameters());
        QVERIFY(!journal.game(QStringLiteral("G-3")));
        // Only games with their parameters can be loaded into the tester.
        const QList<WatchedGame> finished = journal.finished_games();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0].game_id, QStringLiteral("G-1"));
    }

    // A game is listed by its scheduled start in the server's time, on the
    // server's day, not by when this client first saw it.
    void start_of_a_game_data()
    {
        // Each row gives the local clock, the server's clock, the scheduled start on the server's
        // clock and the stamp expected, dated on the server's day.
        QTest::addColumn<QDateTime>("local_now");
        QTest::addColumn<QString>("server_time");
        QTest::addColumn<QString>("start_time");
        QTest::addColumn<QString>("stamp");
        const QDate day(2026, 3, 9);
        QTest::newRow("same clock") << QDateTime(day, QTime(14, 3, 9)) << "14:03:09" << "14:00:00"
                                    << "2026-03-09 14:00:00";
        // The server's clock is just past midnight and the start was at 23:59, so the stamp
        // carries the previous day.
        QTest::newRow("started before midnight") << QDateTime(day.addDays(1), QTime(0, 0, 10)) << "00:00:10"
                                                 << "23:59:00" << "2026-03-09 23:59:00";
        // Local 23:30 against server 00:30: the server is already on the next day, and the 00:10
        // start is dated on that next day.
        QTest::newRow("server an hour ahead, past its midnight")
            << QDateTime(day, QTime(23, 30)) << "00:30:00" << "00:10:00" << "2026-03-10 00:10:00";
        // Local 03:00 against server 22:00: the server is still on the previous day, so the 21:00
        // start is dated there.
        QTest::newRow("server five hours behind") << QDateTime(day, QTime(3, 0)) << "22:00:00" << "21:00:00"
                                                  << "2026-03-08 21:00:00";
        QTest::newRow("starting this second") << QDateTime(day, QTime(9, 0)) << "09:00:00" << "09:00:00"
                                              << "2026-03-09 09:00:00";
    }
    void start_of_a_game()
    {
        QFETCH(QDateTime, local_now);
        QFETCH(QString, server_time);
        QFETCH(QString, start_time);
        QFETCH(QString, stamp);
        // Converts "hh:mm:ss" to seconds since midnight; for example "14:03:09" gives 14*3600 +
        // 3*60 + 9 = 50589.
        const auto seconds = [](const QString &t) {
            return QTime::fromString(t, u"hh:mm:ss").msecsSinceStartOfDay() / 1000;
        };
        QCOMPARE(game_start_stamp(local_now, seconds(server_time), seconds(start_time)), stamp);
        // The server's clock counts on past midnight.
        QCOMPARE(game_start_stamp(local_now, seconds(server_time) + 86400, seconds(start_time)), stamp);
    }

    void the_start_is_kept_from_the_first_record()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("games.sqlite"));
        GameJournal journal([path] { return path; });
        // The first record carries no start and the second does. The third's later start and the
        // parameters' start must not replace the first start kept.
        journal.record_round(QStringLiteral("G-1"), 1, QStringLiteral("11"));
        journal.record_round(QStringLiteral("G-1"), 2, QStringLiteral("7"), QStringLiteral("2026-03-09 14:00:00"));
        journal.record_round(QStringLiteral("G-1"), 3, QStringLiteral("24"), QStringLiteral("2026-03-09 14:00:01"));
        journal.record_parameters(QStringLiteral("G-1"), kK1, kK2, kSeed, QStringLiteral("2026-03-10 14:00:00"));
        // G-2 gets its start only from its parameters record.
        journal.record_parameters(QStringLiteral("G-2"), kK1, kK2, kSeed, QStringLiteral("2026-03-09 15:00:00"));
        journal.record_parameters(QStringLiteral("G-3"), kK1, kK2, kSeed);
        QCOMPARE(journal.game(QStringLiteral("G-1"))->started_at, QStringLiteral("2026-03-09 14:00:00"));
        QCOMPARE(journal.game(QStringLiteral("G-2"))->start_text(), QStringLiteral("2026-03-09 15:00:00"));
        // Without a start the list falls back on when the game was seen.
        const auto g3 = journal.game(QStringLiteral("G-3"));
        QCOMPARE(g3->start_text(), g3->watched_at);
        // All three games have parameters, so all three are listed, with or without a start.
        QCOMPARE(journal.finished_games().size(), 3);
    }

    // A journal written before games kept their start gains the column and
    // keeps every game it had.
    void an_older_journal_is_kept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("games.sqlite"));
        {
            // Builds a journal in the older layout, with no start column, on a separately named
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE games (game_id TEXT PRIMARY KEY, watched_at TEXT NOT NULL, "
                                          "k1 TEXT, k2 TEXT, seed TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO games VALUES ('G-0', '2026-01-02 03:04:05', '1', '0', '0')")));
            db.close();
        }
        // The named connection is removed only after the block ends and db is destroyed, so the
        // name is no longer in use.
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        GameJournal journal([path] { return path; });
        journal.record_round(QStringLiteral("G-1"), 1, QStringLiteral("11"), QStringLiteral("2026-03-09 14:00:00"));
        QVERIFY(journal.is_open());
        // G-0 has no start, so its start text falls back on its watched_at value.
        QCOMPARE(journal.game(QStringLiteral("G-0"))->start_text(), QStringLiteral("2026-01-02 03:04:05"));
        QCOMPARE(journal.game(QStringLiteral("G-1"))->started_at, QStringLiteral("2026-03-09 14:00:00"));
    }

    void a_file_that_is_no_journal_is_left_alone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("games.sqlite"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x': a file that is not a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        GameJournal journal([path] { return path; });
        journal.record_round(QStringLiteral("G-1"), 1, QStringLiteral("11"));
        // The journal must stay closed, store nothing and leave every byte of the file as it was.
        QVERIFY(!journal.is_open());
        QVERIFY(!journal.game(QStringLiteral("G-1")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(4096, 'x'));
    }

    void verification_data()
    {
        // Each row gives the rounds as watched starting from round 1, the seed, the expected
        // outcome and the summary text.
        QTest::addColumn<QStringList>("watched"); // rounds 1, 2, ... as seen
        QTest::addColumn<QString>("seed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("summary");
        QTest::newRow("every round matches")
            << QStringList{"11", "7", "24", "15", "29"} << kSeed << int(GameVerification::Outcome::AllMatch)
            << QStringLiteral("All 5 rounds match");
        // Only round 3 differs, and the summary names that round with both numbers.
        QTest::newRow("round 3 landed elsewhere")
            << QStringList{"11", "7", "25", "15"} << kSeed << int(GameVerification::Outcome::Differs)
            << QStringLiteral("Round 3 differs: this client saw 25, the generator gives 24");
        QTest::newRow("not watched") << QStringList{} << kSeed << int(GameVerification::Outcome::NotWatched)
                                     << QStringLiteral("This client did not watch game G-1: nothing to compare");
        // A seed that is out of range makes the parameters invalid, and no numbers are compared.
        QTest::newRow("parameters out of range")
            << QStringList{"11"} << QStringLiteral("2147483648") << int(GameVerification::Outcome::BadParameters)
            << QStringLiteral("The generator parameters of game G-1 are not valid numbers");
    }
    void verification()
    {
        QFETCH(QStringList, watched);
        QFETCH(QString, seed);
        QFETCH(int, outcome);
        QFETCH(QString, summary);
        std::optional<WatchedGame> game;
        if (!watched.isEmpty()) {
            // The game is built from its id, the three parameters and empty values elsewhere. Its
            // rounds are then keyed from 1 upward.
            game = WatchedGame{QStringLiteral("G-1"), {}, kK1, kK2, seed, {}};
            for (int i = 0; i < watched.size(); ++i)
                game->rounds.insert(i + 1, watched[i]);
        }
        // Asks for 10 generated numbers. Whenever the parameters are valid, numbers holds all 10,
        // whether or not the game was watched.
        const GameVerification v = verify_game(QStringLiteral("G-1"), kK1, kK2, seed, 10, game);
        QCOMPARE(int(v.outcome), outcome);
        QCOMPARE(v.summary(), summary);
        if (outcome != int(GameVerification::Outcome::BadParameters)) {
            QCOMPARE(v.numbers.size(), 10);
            QCOMPARE(v.numbers.mid(0, 3), (QList<int>{11, 7, 24}));
        }
    }

    void rounds_seen_from_the_middle_are_compared_where_they_stand()
    {
        // Only rounds 4 and 5 were watched; each is compared with the generator's number at that
        // position.
        WatchedGame late{QStringLiteral("G-1"), {}, kK1, kK2, kSeed, {}};
        late.rounds.insert(4, QStringLiteral("15"));
        late.rounds.insert(5, QStringLiteral("29"));
        // Although 0 numbers are asked for, numbers must reach 5, the highest round watched.
        const GameVerification v = verify_game(QStringLiteral("G-1"), kK1, kK2, kSeed, 0, late);
        QCOMPARE(v.summary(), QStringLiteral("All 2 rounds match"));
        QCOMPARE(v.numbers.size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestGameJournal)
#include "test_game_journal.moc"
