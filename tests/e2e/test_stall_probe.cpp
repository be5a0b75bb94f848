// The load test's seat in a real client: switched on only by a probe file of
// this user's alone, it registers, logs in and sits at the table of the
// reference server without a person, measures the event loop through the
// game and reports; a file others may read leaves it off.

#include "client_harness.h"
#include "server_steps.h"

#include "app/stall_probe.h"
#include "core/game/game_state.h"
#include "server/game_server.h"
#include "ui/table/roulette_window.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dk;

namespace {

srv::ServerOptions quick_server()
{
    srv::ServerOptions o;
    o.port = 0;
    o.db_path = QStringLiteral(":memory:");
    o.manual_clock = true; // the test steps the schedule
    o.hash_cost = srv::ServerOptions::HashCost::Minimal;
    o.signup_deposit_cents = 100 * 100;
    return test::two_quick_rounds(o);
}

// Points DK_LOAD_PROBE at a probe file with these lines and mode, for as
// long as it lives.
class ProbeFile {
public:
    ProbeFile(const QByteArray &text, int mode)
    {
        path_ = dir_.filePath(QStringLiteral("probe"));
        QFile f(path_);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        f.close();
        ::chmod(QFile::encodeName(path_).constData(), mode_t(mode));
        qputenv("DK_LOAD_PROBE", QFile::encodeName(path_));
    }
    ~ProbeFile() { qunsetenv("DK_LOAD_PROBE"); }

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace

class TestStallProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void only_a_private_probe_file_switches_it_on_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("on");
        const QByteArray good = "referral=house\nname=probe\npassword=secret\n";
        QTest::newRow("private") << good << 0600 << true;
        QTest::newRow("read-only, private") << good << 0400 << true;
        QTest::newRow("others may read it") << good << 0644 << false;
        QTest::newRow("the group may read it") << good << 0640 << false;
        QTest::newRow("others may write it") << good << 0602 << false;
        QTest::newRow("no password") << QByteArray("referral=house\nname=probe\n") << 0600 << false;
        QTest::newRow("no name") << QByteArray("referral=house\npassword=x\n") << 0600 << false;
    }
    void a_link_to_a_probe_file_leaves_it_off()
    {
        test::ClientHarness h;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("probe"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("referral=house\nname=probe\npassword=secret\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(target, link));
        qputenv("DK_LOAD_PROBE", QFile::encodeName(link));
        const StallProbe through_link(h.client());
        qputenv("DK_LOAD_PROBE", QFile::encodeName(dir.path()));
        const StallProbe a_folder(h.client());
        qputenv("DK_LOAD_PROBE", QFile::encodeName(target));
        const StallProbe the_file(h.client());
        qunsetenv("DK_LOAD_PROBE");
        QVERIFY(!through_link.enabled());
        QVERIFY(!a_folder.enabled());
        QVERIFY(the_file.enabled());
    }

    void only_a_private_probe_file_switches_it_on()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);
        QFETCH(bool, on);
        test::ClientHarness h;
        {
            const ProbeFile file(text, mode);
            const StallProbe probe(h.client());
            QCOMPARE(probe.enabled(), on);
        }
        // Without the variable there is no probe at all.
        const StallProbe probe(h.client());
        QVERIFY(!probe.enabled());
    }

    void it_sits_at_the_table_through_a_game_and_reports()
    {
        srv::GameServer server(quick_server());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        test::ClientHarness::Options ho;
        ho.connect_to_fake_server = false;
        ho.port = server.port();
        ho.search_sn_wait_ms = 300;
        test::ClientHarness h(ho);
        const ProbeFile file("referral=" + server.house_code().toUtf8() + "\nname=seat\npassword=s3cret\nroom=r5\n",
                             0600);
        StallProbe probe(h.client());
        QVERIFY(probe.enabled());
        QSignalSpy reports(&probe, &StallProbe::reported);
        h.start();

        // Registered, logged in and seated without a click of ours.
        QTRY_COMPARE_WITH_TIMEOUT(h.core().game.joined_room, QStringLiteral("r5"), 20000);
        QTRY_VERIFY(h.windows().roulette->isVisible());
        QCOMPARE(h.core().session.my_player_name, QStringLiteral("seat"));
        QVERIFY(!reports.isEmpty());
        QVERIFY(reports.last().at(0).toString().startsWith(QStringLiteral("seated at the table of r5")));

        // The game's numbers come with its last round's close; the next
        // announcement follows the pause.
        QVERIFY(test::advance_to(server, QStringLiteral("announce game")));
        QTRY_VERIFY(reports.last().at(0).toString().startsWith(QStringLiteral("longest stall ")));
        QVERIFY(reports.last().at(0).toString().contains(QStringLiteral(" ms, p99 ")));
        QVERIFY(reports.last().at(0).toString().endsWith(QStringLiteral(" % of one core")));
    }
};

QTEST_MAIN(TestStallProbe)
#include "test_stall_probe.moc"
