// The operator's commands: a notification with every later game load, the
// forced logout, top-up cards and the status line.

#include "server_harness.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

class TestServerOperator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notification_travels_with_the_next_loads()
    {
        Harness h;
        // The "&" in the text becomes a space in the load answer, as the expected value in field
        // 94 shows.
        h.server.run_command(QStringLiteral("notify Maintenance at 20:00 & back soon"));
        Player a = h.player("anna");
        // Clears first so that the load answer taken below comes from this second login.
        a->clear();
        h.login(*a.wire, a.serial, a.password, a.bios, a.disk);
        QStringList f = a->take(u"qz_load_game_responce");
        QCOMPARE(f.size(), 110);
        QCOMPARE(f[94], QStringLiteral("Maintenance at 20:00   back soon"));
        // "notify" with no text clears the notification, and field 94 then holds "`".
        h.server.run_command(QStringLiteral("notify"));
        a->clear();
        h.login(*a.wire, a.serial, a.password, a.bios, a.disk);
        QCOMPARE(a->take(u"qz_load_game_responce").value(94), QStringLiteral("`"));
    }

    void forced_logout_closes_who_stays()
    {
        ServerOptions o = test_options();
        o.forced_logout_seconds = 1;
        // One second to the forced close and no grace period, so the test does not wait long.
        o.forced_logout_grace_ms = 0;
        Harness h(o);
        Player a = h.player("anna");
        Player b = h.player("bruno");
        // Anna holds a seat in r5 when the logout comes, which is what lets the last check see her
        // seat refunded.
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        a->clear();
        h.server.run_command(QStringLiteral("logout"));
        // The client dispatches only lines with an "&", even with nothing after it.
        QTRY_COMPARE(a->pending().value(0), QStringLiteral("qz_force_all_players_logout&"));
        QCOMPARE(a->take(u"qz_force_all_players_logout"), QStringList{"qz_force_all_players_logout"});
        QVERIFY(!b->take(u"qz_force_all_players_logout").isEmpty());
        b->send(u"qz_user_logout&", {b.id}); // bruno's client counts down and logs out
        QVERIFY(a->wait_disconnected(5000)); // anna's does not: the server closes her connection
        QTRY_COMPARE(h.server.hub().users_online(), 0);
        QCOMPARE(h.balances(a).deposits, qint64(10000)); // her seat was refunded
    }

    void the_administrators_password_is_kept_in_a_private_file_data()
    {
        QTest::addColumn<QByteArray>("chosen"); // the file given with --admin-password-file; empty: none
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("refusal");
        const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
        // An empty chosen value means no file is given: the server makes a password up and writes
        // it to admin-password in the database's folder.
        QTest::newRow("made up, kept beside the database") << QByteArray() << 0 << QString();
        QTest::newRow("chosen in a private file") << QByteArray("chosen-secret\n") << owner << QString();
        QTest::newRow("chosen in a file others read")
            << QByteArray("chosen-secret") << (owner | int(QFile::ReadOther)) << "chmod 600";
        QTest::newRow("chosen in an empty file") << QByteArray("\n") << owner << "is empty";
    }
    void the_administrators_password_is_kept_in_a_private_file()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(int, permissions);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        ServerOptions o = test_options();
        o.db_path = dir.filePath(QStringLiteral("dk-server.sqlite"));
        QString file = dir.filePath(QStringLiteral("admin-password"));
        if (!chosen.isEmpty()) {
            file = dir.filePath(QStringLiteral("chosen"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(chosen) == chosen.size());
            f.close();
            QVERIFY(QFile::setPermissions(file, QFile::Permissions(permissions)));
            o.admin_password_file = file;
        }
        GameServer server(o);
        QString error;
        // When no refusal is expected, error.contains("") below is true whatever error holds.
        QCOMPARE(server.start(&error), refusal.isEmpty());
        QVERIFY2(error.contains(refusal), qPrintable(error));
        if (!refusal.isEmpty())
            return;
        QCOMPARE(server.admin_password_file(), file);
        // The User bits are masked out, leaving only owner, group and other bits, which must be
        // exactly owner read and write.
        QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The file's content is trimmed, so "chosen-secret\n" compares as "chosen-secret".
        QCOMPARE(QString::fromUtf8(kept.readAll().trimmed()), server.admin_password());
        if (!chosen.isEmpty())
            QCOMPARE(server.admin_password(), QString::fromUtf8(chosen.trimmed()));
    }

    void commands()
    {
        Harness h;
        QVERIFY(h.server.run_command("card 300").contains(QStringLiteral("Payment ID")));
        QVERIFY(h.server.run_command("card -1").startsWith(QStringLiteral("usage")));
        QVERIFY(h.server.run_command("status").contains(h.server.game().game_id()));
        QVERIFY(h.server.run_command("help").contains(QStringLiteral("notify")));
        QVERIFY(h.server.run_command("launch rockets").startsWith(QStringLiteral("unknown")));
        QCOMPARE(h.server.house_code(), QStringLiteral("house"));
    }
};

QTEST_GUILESS_MAIN(TestServerOperator)
#include "test_server_operator.moc"
