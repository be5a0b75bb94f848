/*
 * Checks how parse_command_line reads argument lists and which operator page URLs it derives. Each
 * case puts the program name first, as argv would, then compares the parsed host, port, home
 * directory and single-instance flag, or only whether an error text was set. A second table checks
 * that the status and update URLs follow the server address unless given outright. The last test
 * checks the help flag and text.
 */
#include "app/command_line.h"
#include "core/upgrade/version_info.h"

#include <QTest>

using namespace dk;

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("error");
        QTest::newRow("defaults") << QStringList{} << "127.0.0.1" << 1103 << "" << true << false;
        QTest::newRow("host only") << QStringList{"--server", "game.example"} << "game.example" << 1103 << "" << true << false;
        QTest::newRow("host and port") << QStringList{"--server=10.0.0.2:4000"} << "10.0.0.2" << 4000 << "" << true << false;
        // An IPv6 host with a port must be bracketed. A bare "::1" is taken whole as the host and
        // keeps the default port.
        QTest::newRow("ipv6") << QStringList{"--server", "[::1]:1200"} << "::1" << 1200 << "" << true << false;
        QTest::newRow("bare ipv6") << QStringList{"--server", "::1"} << "::1" << 1103 << "" << true << false;
        QTest::newRow("home") << QStringList{"--home", "/tmp/x", "--multiple-instances"} << "127.0.0.1" << 1103 << "/tmp/x" << false << false;
        // Port 70000 exceeds 65535, ":80" has no host, and "--serve" is not taken as a shortened
        // --server. Each of these sets an error.
        QTest::newRow("bad port") << QStringList{"--server", "h:70000"} << "" << 0 << "" << true << true;
        QTest::newRow("no host") << QStringList{"--server", ":80"} << "" << 0 << "" << true << true;
        QTest::newRow("unknown") << QStringList{"--serve"} << "" << 0 << "" << true << true;
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, home);
        QFETCH(bool, single);
        QFETCH(bool, error);
        const CommandLine cl = parse_command_line(QStringList{"dk-roulette"} + args);
        QCOMPARE(!cl.error.isEmpty(), error);
        // On error the other fields are not checked.
        if (error)
            return;
        QCOMPARE(cl.settings.server_host, host);
        QCOMPARE(int(cl.settings.server_port), port);
        QCOMPARE(cl.settings.home_dir, home);
        QCOMPARE(cl.single_instance, single);
    }

    void the_operators_pages_follow_the_server_address_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("update");
        // Without explicit URLs, both pages use plain http on the server's host and its port plus
        // one: 1103 gives 1104 and 4000 gives 4001. An IPv6 host is bracketed again.
        QTest::newRow("defaults") << QStringList{} << "http://127.0.0.1:1104/server-status"
                                  << "http://127.0.0.1:1104/version.json";
        QTest::newRow("server") << QStringList{"--server", "game.example:4000"}
                                << "http://game.example:4001/server-status" << "http://game.example:4001/version.json";
        QTest::newRow("ipv6") << QStringList{"--server", "[::1]:1200"} << "http://[::1]:1201/server-status"
                              << "http://[::1]:1201/version.json";
        QTest::newRow("given") << QStringList{"--status-url", "https://s.example/st", "--update-url=http://u.example/v.json"}
                               << "https://s.example/st" << "http://u.example/v.json";
    }
    void the_operators_pages_follow_the_server_address()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, status);
        QFETCH(QString, update);
        const CommandLine cl = parse_command_line(QStringList{"dk-roulette"} + args);
        QCOMPARE(cl.settings.server_status_url, status);
        // resolve_update_url with an empty second argument returns the URL chosen from the command
        // line.
        QCOMPARE(resolve_update_url(cl.upgrade, QString()), update);
    }

    void help()
    {
        QVERIFY(parse_command_line({"dk-roulette", "--help"}).help);
        QVERIFY(command_line_help().contains(QStringLiteral("--server HOST[:PORT]")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
