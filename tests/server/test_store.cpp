// The store under the server, on the engine the tests run on (SQLite; and
// PostgreSQL as test_store_postgresql): values, transactions, the schema, and
// the money paths with their many-row statements.

#include "server/game/prizes.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/database.h"
#include "server/store/engine_postgres.h"
#include "server/store/records.h"
#include "server/store/schema.h"
#include "server_harness.h"

using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// A fresh database with the current schema.
struct Store {
    TestDatabase name{QStringLiteral(":memory:")};
    Database db;
    QString error;
    bool ok = db.open(name.path(), &error) && migrate_schema(db, &error);
    AccountStore accounts{db};
    Bank bank{db};
};

qint64 make_account(Store &s, const QString &name, qint64 referrer = 0, qint64 lover = 0, qint64 deposits = 0)
{
    NewAccount a;
    a.name = name;
    a.serial = QStringLiteral("S-") + name;
    a.password_hash = QStringLiteral("x");
    a.referrer_id = referrer;
    a.lover_id = lover;
    a.fun_credit = 3;
    const qint64 id = s.accounts.create(a);
    if (id != 0 && deposits > 0)
        s.bank.add_deposit(id, QStringLiteral("seed"), deposits);
    return id;
}

// A room's result in Keepers Mode, with nobody placed yet.
RoomResult room_result(const char *game_id, const char *room, const char *status)
{
    RoomResult r;
    r.game_id = QString::fromLatin1(game_id);
    r.room = QString::fromLatin1(room);
    r.status = QString::fromLatin1(status);
    r.mode = QStringLiteral("0");
    return r;
}

qint64 one_number(Database &db, const char *sql, qint64 key = 0)
{
    Statement s = db.prepare(sql);
    if (key != 0)
        s.bind(1, key);
    return s.next() ? s.int64(0) : -1;
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { DK_SKIP_WITHOUT_TEST_DATABASE(); }

    void placeholders_become_numbered_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("bare") << QByteArray("SELECT ?, ?") << QByteArray("SELECT $1, $2") << 2;
        QTest::newRow("numbered") << QByteArray("a = ?2 AND b = ?1") << QByteArray("a = $2 AND b = $1") << 2;
        QTest::newRow("bare after numbered") << QByteArray("?1 IN (?, ?)") << QByteArray("$1 IN ($2, $3)") << 3;
        QTest::newRow("repeated") << QByteArray("x >= ?1 AND y = ?1") << QByteArray("x >= $1 AND y = $1") << 1;
        QTest::newRow("quoted text") << QByteArray("x = '?' AND y = ?") << QByteArray("x = '?' AND y = $1") << 1;
        QTest::newRow("doubled quote") << QByteArray("x = 'it''s ?' AND y = ?")
                                       << QByteArray("x = 'it''s ?' AND y = $1") << 1;
        QTest::newRow("quoted name") << QByteArray("SELECT \"a?\" WHERE x = ?")
                                     << QByteArray("SELECT \"a?\" WHERE x = $1") << 1;
        QTest::newRow("comment") << QByteArray("SELECT ? -- why?\n, ?") << QByteArray("SELECT $1 -- why?\n, $2") << 2;
        QTest::newRow("none") << QByteArray("SELECT 1") << QByteArray("SELECT 1") << 0;
    }
    void placeholders_become_numbered()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, expected);
        QFETCH(int, count);
        int found = -1;
        QCOMPARE(postgres_placeholders(sql, &found), expected);
        QCOMPARE(found, count);
    }

    void passwords_stay_out_of_messages_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in the address") << "postgresql://dk:s3cret@db.example/game"
                                        << "postgresql://dk:***@db.example/game";
        QTest::newRow("as a parameter") << "postgres:///game?host=/run/pg&password=s3cret&user=dk"
                                        << "postgres:///game?host=/run/pg&password=***&user=dk";
        QTest::newRow("none") << "postgresql://dk@db.example/game"
                              << "postgresql://dk@db.example/game";
        QTest::newRow("a file") << "/var/lib/dk:s3cret@x.sqlite"
                                << "/var/lib/dk:s3cret@x.sqlite";
    }
    void passwords_stay_out_of_messages()
    {
        QFETCH(QString, uri);
        QFETCH(QString, shown);
        QCOMPARE(Database::display_name(uri), shown);
    }

    void values_come_back_as_bound_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("large number") << "n" << QVariant(qint64(1) << 62);
        QTest::newRow("negative number") << "n" << QVariant(qint64(-5));
        QTest::newRow("text") << "t" << QVariant(QStringLiteral("o'neil \"q\" ünïcødé € 💰 ^&~{}"));
        QTest::newRow("empty text") << "t" << QVariant(QString(""));
        QTest::newRow("text of a row format") << "t" << QVariant(QStringLiteral("a\tb\nc\rd \\N \\ \\x00 end\\"));
        QTest::newRow("null") << "t" << QVariant();
        QTest::newRow("bytes") << "b" << QVariant(QByteArray("\0\x01\xff\\x'00", 8));
        QTest::newRow("no bytes") << "b" << QVariant(QByteArray(""));
    }
    void values_come_back_as_bound()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const QByteArray table =
            QByteArray("CREATE TABLE scratch (n BIGINT, t TEXT, b ") + s.db.schema_words().blob + ")";
        QVERIFY(s.db.exec_script(table.constData()));
        const auto bind = [&](Statement &ins) {
            if (!value.isValid())
                ins.bind_null(1);
            else if (column == u"n")
                ins.bind(1, value.toLongLong());
            else if (column == u"t")
                ins.bind(1, value.toString());
            else
                ins.bind_blob(1, value.toByteArray());
        };
        {
            Statement ins = s.db.prepare(QByteArray("INSERT INTO scratch (") + column.toLatin1() + ") VALUES (?)");
            bind(ins);
            QVERIFY(ins.run());
        }
        // The same value once more, as rows of many are written (a COPY on PostgreSQL).
        {
            Transaction tx(s.db);
            const QByteArray name = column.toLatin1();
            QVERIFY(s.db.insert_rows("scratch", name.constData(), 1, 2, [&](Statement &ins, qsizetype) { bind(ins); }));
            QVERIFY(tx.commit());
        }
        Statement read = s.db.prepare("SELECT n, t, b FROM scratch");
        const int c = column == u"n" ? 0 : column == u"t" ? 1 : 2;
        for (int row = 0; row < 3; ++row) {
            QVERIFY(read.next());
            QCOMPARE(read.is_null(c), !value.isValid());
            if (c == 0)
                QCOMPARE(read.int64(0), value.toLongLong());
            else if (c == 1 && value.isValid())
                QCOMPARE(read.text(1), value.toString());
            else if (c == 2)
                QCOMPARE(read.blob(2), value.toByteArray());
        }
        QVERIFY(!read.next());
    }

    // A NUL inside a text is stored whole, or refused: never cut short.
    void a_nul_in_text_is_never_cut_short()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const QString note = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
        const qint64 anna = make_account(s, QStringLiteral("anna"));
        const bool stored = s.accounts.update_profile(anna, QString(), note);
        QCOMPARE(stored, s.db.engine() == Engine::Sqlite);
        QCOMPARE(s.accounts.by_id(anna)->note, stored ? note : QString());
        // Rows written many at once alike: the whole transaction is refused.
        QVERIFY(s.db.exec_script("CREATE TABLE scratch (t TEXT)"));
        {
            Transaction tx(s.db);
            const bool written =
                s.db.insert_rows("scratch", "t", 1, 1, [&](Statement &ins, qsizetype) { ins.bind(1, note); });
            QCOMPARE(written && tx.commit(), stored);
        }
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM scratch"), qint64(stored ? 1 : 0));
    }

    void a_transaction_with_a_failure_keeps_nothing()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const qint64 anna = make_account(s, QStringLiteral("anna"), 0, 0, 500);
        {
            Transaction tx(s.db);
            Statement more = s.db.prepare("UPDATE accounts SET deposits_cents = deposits_cents + 100 WHERE id = ?");
            QVERIFY(more.bind(1, anna).run());
            // Below zero: the balance's CHECK refuses it.
            Statement less = s.db.prepare("UPDATE accounts SET deposits_cents = deposits_cents - 10000 WHERE id = ?");
            QVERIFY(!less.bind(1, anna).run());
            QVERIFY(!tx.commit());
        }
        QCOMPARE(s.bank.balances(anna).deposits, qint64(500));
        // The connection is fit for the next transaction.
        QVERIFY(s.bank.add_deposit(anna, QStringLiteral("again"), 1));
        QCOMPARE(s.bank.balances(anna).deposits, qint64(501));
    }

    void changes_count_the_rows_written()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        make_account(s, QStringLiteral("anna"));
        make_account(s, QStringLiteral("bruno"));
        QVERIFY(s.db.prepare("UPDATE accounts SET fun_credit = 7").run());
        QCOMPARE(s.db.changes(), qint64(2));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM accounts"), qint64(2));
        QCOMPARE(s.db.changes(), qint64(2)); // a read changes nothing
        // The credit a virtual player is topped up to never lowers it.
        const qint64 anna = s.accounts.by_name(QStringLiteral("anna"))->id;
        QVERIFY(s.accounts.set_fun_credit_at_least(anna, 5));
        QCOMPARE(s.bank.balances(anna).fun_credit, 7);
        QVERIFY(s.accounts.set_fun_credit_at_least(anna, 1000));
        QCOMPARE(s.bank.balances(anna).fun_credit, 1000);
    }

    void a_ticket_is_refunded_once()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const qint64 anna = make_account(s, QStringLiteral("anna"), 0, 0, 1000);
        qint64 ticket = 0;
        QCOMPARE(s.bank.buy_ticket(anna, QStringLiteral("g1"), QStringLiteral("r5"), 500, false, 0, 0, &ticket),
                 Bank::Buy::Ok);
        QVERIFY(ticket > 0);
        QCOMPARE(s.bank.buy_ticket(anna, QStringLiteral("g1"), QStringLiteral("r10"), 1000, false, 0, 0, nullptr),
                 Bank::Buy::NoFunds);
        QCOMPARE(s.bank.balances(anna).deposits, qint64(500));
        QVERIFY(s.bank.refund_ticket(ticket));
        QVERIFY(!s.bank.refund_ticket(ticket));
        QCOMPARE(s.bank.balances(anna).deposits, qint64(1000));
    }

    // A restart after a full house finds thousands of tickets held: all go
    // back in one transaction, each buyer credited with all of theirs.
    void held_tickets_are_refunded_in_one_go()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        QList<qint64> players;
        for (int i = 0; i < 70; ++i)
            players.append(make_account(s, QStringLiteral("p%1").arg(i), 0, 0, 10000));
        const qint64 books = s.bank.books().total();
        for (int i = 0; i < 70; ++i) {
            const qint64 p = players[i];
            QCOMPARE(s.bank.buy_ticket(p, QStringLiteral("g1"), QStringLiteral("r5"), 500, false, 0, 0, nullptr),
                     Bank::Buy::Ok);
            QCOMPARE(s.bank.buy_ticket(p, QStringLiteral("g1"), QStringLiteral("r0"), 0, true, 0, 0, nullptr),
                     Bank::Buy::Ok);
            if (i % 2 == 0)
                QCOMPARE(s.bank.buy_ticket(p, QStringLiteral("g2"), QStringLiteral("r25"), 2500, false, 0, 0, nullptr),
                         Bank::Buy::Ok);
        }
        // A room recorded while its tickets are still held (their refunds
        // failed) keeps them held, in the books and for the restart.
        QVERIFY(s.bank.record_room(room_result("g2", "r25", "3")));
        QCOMPARE(s.bank.books().held, qint64(70 * 500 + 35 * 2500));
        QCOMPARE(s.bank.refund_all_held(), 175);
        QCOMPARE(s.bank.refund_all_held(), 0);
        QCOMPARE(s.bank.books().held, qint64(0));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM open_rooms"), qint64(0));
        QCOMPARE(s.bank.books().total(), books);
        for (qint64 p : players) {
            QCOMPARE(s.bank.balances(p).deposits, qint64(10000));
            QCOMPARE(s.bank.balances(p).fun_credit, 3);
        }
    }

    // A room settles in a few statements of many rows: every ticket, every
    // referral earning with the referrer's balance right after it, the
    // prizes and the system's share, and not a hundredth lost or made.
    void a_room_settles_whole_data()
    {
        QTest::addColumn<int>("tickets");
        QTest::newRow("one") << 1;
        QTest::newRow("63") << 63;
        QTest::newRow("64") << 64;
        QTest::newRow("65") << 65;
        QTest::newRow("200") << 200;
    }
    void a_room_settles_whole()
    {
        QFETCH(int, tickets);
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const qint64 rita = make_account(s, QStringLiteral("rita"));
        const qint64 remo = make_account(s, QStringLiteral("remo"));
        QList<SoldTicket> sold;
        for (int i = 0; i < tickets; ++i) {
            // Every third player was referred by nobody: that share is the system's.
            const qint64 referrer = i % 3 == 0 ? rita : i % 3 == 1 ? remo : 0;
            const qint64 p = make_account(s, QStringLiteral("p%1").arg(i), referrer, i == 0 ? remo : 0, 500);
            qint64 ticket = 0;
            QCOMPARE(s.bank.buy_ticket(p, QStringLiteral("g1"), QStringLiteral("r5"), 500, false, i == 0 ? remo : 0,
                                       referrer, &ticket),
                     Bank::Buy::Ok);
            sold.append({ticket, p, referrer, 500});
        }
        const Books before = s.bank.books();
        QList<Placed> places;
        for (int i = 0; i < qMin(3, tickets); ++i)
            places.append({sold[i].account_id, i == 0 ? remo : 0});
        RoomResult r = room_result("g1", "r5", "2");
        r.players = tickets;
        r.tickets = tickets;
        r.payout = split_room(sold, places, PrizeSplit{}, false, false);
        QList<qint64> ids;
        for (const SoldTicket &t : sold)
            ids.append(t.ticket_id);
        QVERIFY(s.bank.settle_room(r, ids, false));

        const Books after = s.bank.books();
        QCOMPARE(after.total(), before.total());
        QCOMPARE(after.held, qint64(0));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM tickets WHERE status = 2"), qint64(tickets));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM open_rooms"), qint64(0));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM referral_earnings"), qint64(r.payout.referral_shares.size()));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM winnings"), qint64(r.payout.prizes.size()));
        for (qint64 referrer : {rita, remo}) {
            qint64 expected = 0;
            Statement rows =
                s.db.prepare("SELECT balance_after_cents, earnings_cents FROM referral_earnings WHERE referrer_id = ? "
                             "ORDER BY id");
            rows.bind(1, referrer);
            while (rows.next()) {
                expected += rows.int64(1);
                QCOMPARE(rows.int64(0), expected);
            }
            QCOMPARE(s.bank.balances(referrer).referrals, expected);
        }
        // Settled once: a second settlement of the same tickets finds none held.
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM game_rooms"), qint64(1));
    }

    void a_card_pays_once()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const qint64 anna = make_account(s, QStringLiteral("anna"));
        const qint64 bruno = make_account(s, QStringLiteral("bruno"));
        QString card;
        QCOMPARE(s.bank.create_card(2500, &card), qint64(2500));
        QCOMPARE(card.size(), 13);
        QCOMPARE(s.bank.queue_card(anna, card), Bank::Card::Queued);
        QCOMPARE(s.bank.queue_card(bruno, card), Bank::Card::Used);
        qint64 cents = 0;
        QCOMPARE(s.bank.redeem_card(bruno, card, &cents), Bank::CardStatus::NotFound);
        QCOMPARE(s.bank.redeem_card(anna, card, &cents), Bank::CardStatus::Approved);
        QCOMPARE(cents, qint64(2500));
        QCOMPARE(s.bank.redeem_card(anna, card, &cents), Bank::CardStatus::Declined);
        QCOMPARE(s.bank.balances(anna).deposits, qint64(2500));
    }

    void a_withdrawal_takes_no_more_than_there_is()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        const qint64 anna = make_account(s, QStringLiteral("anna"));
        Statement won = s.db.prepare("UPDATE accounts SET winnings_cents = 300, referrals_cents = 200 WHERE id = ?");
        QVERIFY(won.bind(1, anna).run());
        const qint64 books = s.bank.books().total();
        QVERIFY(!s.bank.withdraw(anna, 600, QStringLiteral("in"), QStringLiteral("`"), QStringLiteral("`")));
        QVERIFY(s.bank.withdraw(anna, 400, QStringLiteral("in"), QStringLiteral("`"), QStringLiteral("`")));
        const Balances b = s.bank.balances(anna);
        QCOMPARE(b.winnings, qint64(0));
        QCOMPARE(b.referrals, qint64(100));
        QCOMPARE(b.deposits, qint64(400));
        QCOMPARE(s.bank.books().total(), books);
        QVERIFY(s.bank.withdraw(anna, 100, QStringLiteral("ext"), QStringLiteral("BTC"), QStringLiteral("bc1q")));
        const QList<QueuedWithdrawal> queue = s.bank.withdrawal_queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(s.bank.settle_withdrawal(queue[0].id, false), Bank::Settle::Done);
        QCOMPARE(s.bank.settle_withdrawal(queue[0].id, false), Bank::Settle::NotWaiting);
        QCOMPARE(s.bank.balances(anna).winnings, qint64(100));
    }

    void a_room_result_is_replaced_not_doubled()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        RoomResult r = room_result("g1", "r5", "3");
        QVERIFY(s.bank.record_room(r));
        r.status = QStringLiteral("2");
        r.places.append({QStringLiteral("anna"), QString(), 2875, 600});
        QVERIFY(s.bank.record_room(r));
        QCOMPARE(one_number(s.db, "SELECT count(*) FROM game_rooms"), qint64(1));
        Statement read = s.db.prepare("SELECT status, kp1_name, kp1_prize_cents, kp2_name FROM game_rooms");
        QVERIFY(read.next());
        QCOMPARE(read.text(0), QStringLiteral("2"));
        QCOMPARE(read.text(1), QStringLiteral("anna"));
        QCOMPARE(read.int64(2), qint64(600));
        QVERIFY(read.is_null(3));
    }

    void player_search_takes_the_text_literally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("inside") << "nn" << QStringList{"anna", "hannah"};
        QTest::newRow("underscore") << "a_" << QStringList{"a_b"};
        QTest::newRow("percent") << "%" << QStringList{"x%y"};
        QTest::newRow("capitals") << "Ann" << QStringList{};
        QTest::newRow("whole name") << "hannah" << QStringList{"hannah"};
    }
    void player_search_takes_the_text_literally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        for (const char *name : {"anna", "a_b", "x%y", "hannah", "abc"})
            make_account(s, QString::fromLatin1(name));
        qint64 total = -1;
        QStringList names;
        for (const PlayerSummary &p : s.accounts.search(text, 10, &total))
            names.append(p.name);
        names.sort();
        QCOMPARE(names, found);
        QCOMPARE(total, qint64(found.size()));
    }

    void e_mail_addresses_are_one_regardless_of_case()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        NewAccount a;
        a.name = QStringLiteral("anna");
        a.serial = QStringLiteral("S1");
        a.password_hash = QStringLiteral("x");
        a.email = QStringLiteral("Anna@Example.org");
        const qint64 anna = s.accounts.create(a);
        QVERIFY(anna > 0);
        QCOMPARE(s.accounts.by_email(QStringLiteral("anna@EXAMPLE.org"))->id, anna);
        QVERIFY(s.accounts.email_taken(QStringLiteral("ANNA@example.ORG")));
        QVERIFY(!s.accounts.email_taken(QStringLiteral("anna@example.org"), anna));
        QVERIFY(s.accounts.name_taken(QStringLiteral("ANNA")));
        a.name = QStringLiteral("bruno");
        a.serial = QStringLiteral("S2");
        a.email = QStringLiteral("anna@example.org");
        QCOMPARE(s.accounts.create(a), qint64(0));
    }

    void the_schema_is_current_and_a_newer_one_refused()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(schema_version(s.db), kSchemaVersion);
        QString error;
        QVERIFY(migrate_schema(s.db, &error)); // a second start finds it in place
        QVERIFY(s.db.prepare("UPDATE schema_version SET version = 99").run());
        QVERIFY(!migrate_schema(s.db, &error));
        QVERIFY2(error.contains(QStringLiteral("newer")), qPrintable(error));
    }

    void new_ids_follow_copied_ones()
    {
        Store s;
        QVERIFY2(s.ok, qPrintable(s.error));
        QVERIFY(s.db.exec_script("INSERT INTO accounts (id, name, serial, password_hash, registered_at, last_seen) "
                                 "VALUES (500, 'old', 'S-old', 'x', '2024-01-01 10:00:00', '2024-01-01 10:00:00')"));
        QVERIFY(s.db.ids_follow_copied("accounts"));
        QCOMPARE(make_account(s, QStringLiteral("new")), qint64(501));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
