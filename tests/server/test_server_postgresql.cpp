// dk-server programs on a throwaway PostgreSQL cluster: databases that
// cannot be opened, a standby that takes over from a killed server, the
// database lost in play, and the move of a played SQLite database.

#include "server/net/wire_line.h"
#include "server/store/bank.h"
#include "server/store/database.h"
#include "server_harness.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// A dk-server program, as an operator runs it.
class ServerProgram {
public:
    explicit ServerProgram(const QStringList &arguments, bool quick_game = true)
    {
        QStringList args = arguments;
        if (quick_game) {
            args << "--listen"
                 << "127.0.0.1:0"
                 << "--hash-cost"
                 << "minimal"
                 << "--ticket-seconds"
                 << "120"
                 << "--signup-deposit"
                 << "100";
        }
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/dk-server"));
        process_.setArguments(args);
        // With a URI for its database the server keeps the administrator's
        // password in the folder it starts in: a folder of its own.
        process_.setWorkingDirectory(folder_.path());
        process_.start();
    }
    ~ServerProgram()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            kill();
    }

    // Waits until the program has written text on its standard output.
    bool wait_for(const QString &text, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!out().contains(text) && waited.elapsed() < ms && process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(100);
        return out().contains(text);
    }
    QString out()
    {
        out_ += QString::fromUtf8(process_.readAllStandardOutput());
        return out_;
    }
    QString err()
    {
        err_ += QString::fromUtf8(process_.readAllStandardError());
        return err_;
    }
    quint16 port()
    {
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        return quint16(listening.match(out()).captured(1).toUInt());
    }
    // An operator command on the console (--console): what it printed.
    QString command(const QString &line, const QString &answer_starts)
    {
        const qsizetype seen = out().size();
        process_.write(line.toUtf8() + '\n');
        wait_for(answer_starts, 5000);
        return out().mid(seen);
    }
    // The exit code, or -1 when it did not exit in time or crashed.
    int wait_exit(int ms)
    {
        if (!process_.waitForFinished(ms) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }
    void kill()
    {
        process_.kill(); // SIGKILL: nothing is cleaned up
        process_.waitForFinished(5000);
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString out_;
    QString err_;
};

std::unique_ptr<WireClient> connect_to(quint16 port)
{
    auto w = std::make_unique<WireClient>();
    w->connect_to(QStringLiteral("127.0.0.1"), port);
    w->wait_connected();
    return w;
}

// Registers through the house's code: the serial number.
QString register_player(WireClient &w, const QString &name)
{
    w.send(u"qz_update_register_my_account&",
           {"register", "`", name, "0", "`", "0", md5(name), "`", "house", "B-" + name, "D-" + name});
    return w.take(u"qz_update_register_my_account_responce").value(2);
}

// The login answer's values: code, id, name, ..., deposits at 9.
QStringList log_in(WireClient &w, const QString &serial, const QString &name)
{
    w.send(u"qz_user_login&", {serial, md5(name), "B-" + name, "D-" + name, "1"});
    return w.take(u"qz_user_login_responce", 10000);
}

// A top-up card of 25 tokens, paid into the player's deposits: true once
// the server has said so.
bool deposit_card(ServerProgram &server, WireClient &w, const QString &name, const QString &id)
{
    static const QRegularExpression payment(QStringLiteral("Payment ID (\\d{13})"));
    const QString card =
        payment.match(server.command(QStringLiteral("card 25"), QStringLiteral("Payment ID"))).captured(1);
    w.send(u"qz_add_payment&", {name, card});
    if (w.take(u"qz_add_payment_responce").value(2) != u"0")
        return false;
    w.send(u"qz_get_payment_status&", {id, card});
    return w.take(u"qz_get_payment_status_responce").value(3) == u"0";
}

} // namespace

class TestServerPostgresql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        if (!cluster_.start(&why))
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + why));
        QVERIFY(cluster_.sql(
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right-secret'").arg(QLatin1String(PgCluster::kPasswordUser)),
            &why));
    }

    // One clear line and exit code 2, and the password never in it.
    void a_database_that_cannot_be_opened_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("says");
        const QString dir = cluster_.socket_dir();
        QTest::newRow("malformed URI") << "postgresql://dk:wrong-secret@[::1/game"
                                       << "dk:***@";
        QTest::newRow("unknown parameter") << "postgresql:///game?hostess=x"
                                           << "hostess";
        QTest::newRow("no server at the socket") << "postgresql:///game?host=/nonexistent/dk"
                                                 << "/nonexistent/dk";
        QTest::newRow("no server at the port") << "postgresql://127.0.0.1:1/game?connect_timeout=3"
                                               << "127.0.0.1";
        QTest::newRow("refused password")
            << QStringLiteral("postgresql://%1:wrong-secret@/postgres?host=%2").arg(PgCluster::kPasswordUser, dir)
            << "password authentication failed";
        QTest::newRow("missing database") << cluster_.uri(QStringLiteral("no_such_game")) << "no_such_game";
    }
    void a_database_that_cannot_be_opened()
    {
        QFETCH(QString, db);
        QFETCH(QString, says);
        ServerProgram server({QStringLiteral("--db"), db});
        QCOMPARE(server.wait_exit(20000), 2);
        const QStringList lines = server.err().trimmed().split(u'\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("dk-server: cannot open the database")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(says), qPrintable(lines[0]));
        QVERIFY(!lines[0].contains(QStringLiteral("wrong-secret")));
        QVERIFY(!server.out().contains(QStringLiteral("listening")));
    }

    // Two servers on one database: the second stands by without listening,
    // and serves within ten seconds of the first one's death by SIGKILL,
    // with every deposit the first acknowledged and the interrupted game's
    // tickets refunded.
    void a_standby_takes_over_from_a_killed_server()
    {
        const QString db = cluster_.create_database();
        QVERIFY(!db.isEmpty());
        ServerProgram first({"--db", db, "--console"});
        QVERIFY2(first.wait_for(QStringLiteral("listening on"), 20000), qPrintable(first.err()));
        ServerProgram second({"--db", db});
        QVERIFY2(second.wait_for(QStringLiteral("standing by"), 20000), qPrintable(second.err()));
        QVERIFY(!second.wait_for(QStringLiteral("listening on"), 1500));

        auto w = connect_to(first.port());
        const QString serial = register_player(*w, QStringLiteral("anna"));
        const QStringList login = log_in(*w, serial, QStringLiteral("anna"));
        QCOMPARE(login.value(1), QStringLiteral("0"));
        const QString id = login.value(2);
        QVERIFY(deposit_card(first, *w, QStringLiteral("anna"), id));
        w->send(u"qz_join_game&", {"r5", id, "1"});
        QCOMPARE(w->take(u"qz_join_game_responce").value(1), QStringLiteral("0"));

        first.kill();
        QElapsedTimer takeover;
        takeover.start();
        QVERIFY2(second.wait_for(QStringLiteral("listening on"), 10000), qPrintable(second.err()));
        QVERIFY(takeover.elapsed() <= 10000);
        QVERIFY(second.out().contains(QStringLiteral("taking over")));

        auto again = connect_to(second.port());
        const QStringList back = log_in(*again, serial, QStringLiteral("anna"));
        QCOMPARE(back.value(1), QStringLiteral("0"));
        QCOMPARE(back.value(9), QStringLiteral("125")); // the card, and the ticket refunded
    }

    // Without its database the server stops (exit code 3), so that a
    // standby or a restart takes over; what it acknowledged is kept.
    void the_server_stops_when_the_database_is_lost_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("shut down") << "fast";
        QTest::newRow("crashed") << "immediate";
    }
    void the_server_stops_when_the_database_is_lost()
    {
        QFETCH(QString, mode);
        PgCluster own; // stopped under the server: not the one the other tests share
        QString why;
        QVERIFY2(own.start(&why), qPrintable(why));
        const QString db = own.create_database();
        QString serial;
        {
            ServerProgram server({"--db", db, "--console"});
            QVERIFY2(server.wait_for(QStringLiteral("listening on"), 20000), qPrintable(server.err()));
            auto w = connect_to(server.port());
            serial = register_player(*w, QStringLiteral("anna"));
            const QStringList login = log_in(*w, serial, QStringLiteral("anna"));
            QVERIFY(deposit_card(server, *w, QStringLiteral("anna"), login.value(2)));
            QVERIFY(own.stop(mode.toLatin1().constData()));
            QCOMPARE(server.wait_exit(10000), 3);
            QVERIFY2(server.err().contains(QStringLiteral("lost the database")), qPrintable(server.err()));
            QVERIFY(w->wait_disconnected(5000));
        }
        QVERIFY(own.resume());
        ServerProgram again({"--db", db});
        QVERIFY2(again.wait_for(QStringLiteral("listening on"), 20000), qPrintable(again.err()));
        auto w = connect_to(again.port());
        const QStringList back = log_in(*w, serial, QStringLiteral("anna"));
        QCOMPARE(back.value(1), QStringLiteral("0"));
        QCOMPARE(back.value(9), QStringLiteral("125"));
    }

    // A played SQLite database moves into an empty PostgreSQL one: players
    // log in with their old serial numbers and passwords and find their
    // money and their history; a database that is not empty is refused.
    void a_played_sqlite_database_moves_to_postgresql()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("played.sqlite"));
        QStringList serials;
        QList<Balances> balances;
        qint64 books = 0;
        {
            ServerOptions o = test_options();
            o.db_path = file;
            Harness h(o);
            QVERIFY(h.started);
            Player a = h.player(QStringLiteral("anna"));
            Player b = h.player(QStringLiteral("bruno"), QStringLiteral("anna"));
            Player c = h.player(QStringLiteral("carla"), QStringLiteral("anna"));
            for (Player *p : {&a, &b, &c})
                QCOMPARE(h.join(*p, QStringLiteral("r5")), QStringLiteral("0"));
            QVERIFY(h.advance_through(QStringLiteral("start game")));
            QCOMPARE(h.bet(a, 1, 2000, QStringLiteral("<17>25</17>")), QStringLiteral("0"));
            while (h.server.game().stage() == GameCycle::Stage::Playing)
                QVERIFY(h.server.advance());
            a->send(u"qz_withdraw&", {a.id, "1", "in", "`", "`"});
            QCOMPARE(a->take(u"qz_withdraw_responce").value(1), QStringLiteral("1"));
            for (Player *p : {&a, &b, &c}) {
                serials.append(p->serial);
                balances.append(h.balances(*p));
            }
            books = h.books().total();
            QVERIFY(books > 0);
        }
        const QString db = cluster_.create_database();
        const auto import = [&] {
            QProcess p;
            p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dk-server"),
                    {"--db", db, "--import-sqlite", file});
            p.waitForFinished(60000);
            return std::make_pair(p.exitCode(),
                                  QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
        };
        const auto [copied, said] = import();
        QCOMPARE(copied, 0);
        QVERIFY2(said.contains(QStringLiteral("copied")) && said.contains(QStringLiteral("3 tickets")),
                 qPrintable(said));
        const auto [again, refused] = import();
        QCOMPARE(again, 2);
        QCOMPARE(refused.trimmed().count(u'\n'), 0);
        QVERIFY2(refused.contains(QStringLiteral("not empty")), qPrintable(refused));

        {
            Database moved;
            QString error;
            QVERIFY2(moved.open(db, &error), qPrintable(error));
            QCOMPARE(Bank(moved).books().total(), books);
        }
        ServerProgram server({"--db", db});
        QVERIFY2(server.wait_for(QStringLiteral("listening on"), 20000), qPrintable(server.err()));
        const QStringList names = {"anna", "bruno", "carla"};
        for (int i = 0; i < names.size(); ++i) {
            auto w = connect_to(server.port());
            w->send(u"qz_user_login&",
                    {serials[i], md5(names[i] + "-pw"), "BIOS-" + names[i], "DISK-" + names[i], "1"});
            const QStringList f = w->take(u"qz_user_login_responce", 10000);
            QCOMPARE(f.value(1), QStringLiteral("0"));
            QCOMPARE(f.value(8).toInt(), balances[i].fun_credit);
            QCOMPARE(f.value(9), money_text(balances[i].deposits));
            QCOMPARE(f.value(10), money_text(balances[i].winnings));
            QCOMPARE(f.value(11), money_text(balances[i].referrals));
            if (i == 0) {
                const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
                w->send(u"qz_get_winnings&", {names[i], today, today});
                QCOMPARE(WireClient::records(w->take(u"qz_get_winnings_responce"), 1).size(), 3);
                w->send(u"qz_get_withdraws&", {names[i], today, today});
                QCOMPARE(WireClient::records(w->take(u"qz_get_withdraws_responce"), 1).size(), 1);
            }
        }
        // New accounts are numbered after the copied ones.
        auto w = connect_to(server.port());
        const QString serial = register_player(*w, QStringLiteral("dora"));
        QCOMPARE(serial.size(), 16);
        QCOMPARE(log_in(*w, serial, QStringLiteral("dora")).value(1), QStringLiteral("0"));
    }

private:
    PgCluster cluster_;
};

QTEST_GUILESS_MAIN(TestServerPostgresql)
#include "test_server_postgresql.moc"
