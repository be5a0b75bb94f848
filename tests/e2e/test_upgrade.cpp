// The automatic upgrade against the operator's site of an in-process
// reference server on a loopback port: the version check, the download into
// a portable copy, and every way it can fail leaving the program as it was.

#include "app/upgrade_flow.h"
#include "client_harness.h"
#include "core/upgrade/upgrader.h"
#include "server/game_server.h"
#include "server/web/operator_site.h"
#include "ui/session/login_dialog.h"
#include "ui/upgrade/upgrade_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

const QByteArray kOldProgram = "the old program";

QByteArray new_program()
{
    // Big enough to arrive in several pieces.
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += QByteArray::number(i) + ' ';
    return bytes;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The operator's site offering version `version` of the new program, and a
// portable copy of the old program in a folder of its own.
struct Site {
    explicit Site(int version = 249)
    {
        srv::ServerOptions o;
        o.port = 0;
        o.db_path = QStringLiteral(":memory:");
        o.manual_clock = true;
        o.hash_cost = srv::ServerOptions::HashCost::Minimal;
        o.web_port = 0;
        o.offer_program = dir.filePath(QStringLiteral("offered"));
        o.offer_version = version;
        write_file(o.offer_program, new_program());
        QDir(dir.path()).mkdir(QStringLiteral("copy"));
        write_file(program(), kOldProgram);
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        server = std::make_unique<srv::GameServer>(o);
        started = server->start();
    }
    QString url(QStringView path) const { return server->site()->url(path); }
    QString offered() const { return server->options().offer_program; }
    QString program() const { return dir.filePath(QStringLiteral("copy/dk-roulette")); }
    QStringList copy_folder() const { return QDir(dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files); }

    QTemporaryDir dir;
    std::unique_ptr<srv::GameServer> server;
    bool started = false;
};

// A check that has offered its version: the offer.
std::optional<VersionInfo> checked(Upgrader &upgrader, const QString &url)
{
    QSignalSpy offered(&upgrader, &Upgrader::offered);
    upgrader.check(QUrl(url));
    if (!offered.wait(5000))
        return std::nullopt;
    return offered.at(0).at(0).value<VersionInfo>();
}

// A whole client whose upgrade asks the site, started and showing the
// question; null when the question never came.
std::unique_ptr<test::ClientHarness> asked_client(const Site &site, const QString &program)
{
    auto h = std::make_unique<test::ClientHarness>();
    h->client().upgrade().settings.url = site.url(u"/version.json");
    h->client().upgrade().settings.program_file = program;
    h->start();
    if (!QTest::qWaitFor([&h] { return h->client().upgrade().window()->isVisible(); }, 5000))
        return nullptr;
    return h;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<VersionInfo>(); }

    void this_program_is_version_248()
    {
        QCOMPARE(program_version(), 248);
        QCOMPARE(version_text(program_version()), QStringLiteral("2.48"));
        QCOMPARE(version_text(300), QStringLiteral("3.00"));
        test::ClientHarness h;
        QCOMPARE(h.find<QLabel>(QStringLiteral("lbl_version"))->text(), QStringLiteral("Version: 2.48"));
    }

    void only_a_newer_version_is_offered_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer") << 249 << true;
        QTest::newRow("equal") << 248 << false;
        QTest::newRow("older") << 247 << false;
    }
    void only_a_newer_version_is_offered()
    {
        QFETCH(int, version);
        QFETCH(bool, offered);
        Site site(version);
        QVERIFY(site.started);
        Upgrader upgrader(site.program());
        QSignalSpy offers(&upgrader, &Upgrader::offered);
        QSignalSpy current(&upgrader, &Upgrader::up_to_date);
        QSignalSpy failures(&upgrader, &Upgrader::failed);
        upgrader.check(QUrl(site.url(u"/version.json")));
        QTRY_COMPARE(offers.size() + current.size(), 1);
        QCOMPARE(offers.size(), offered ? 1 : 0);
        QCOMPARE(failures.size(), 0);
        if (offered) {
            const auto info = offers.at(0).at(0).value<VersionInfo>();
            QCOMPARE(info.version, 249);
            QCOMPARE(info.size, new_program().size());
            QCOMPARE(info.url.toString(), site.url(u"/download/dk-roulette"));
        } else {
            QCOMPARE(current.at(0).at(0).toInt(), version);
        }
    }

    void a_portable_copy_is_replaced_and_the_old_one_kept()
    {
        Site site;
        QVERIFY(site.started);
        Upgrader upgrader(site.program());
        QVERIFY(upgrader.can_replace());
        const auto offer = checked(upgrader, site.url(u"/version.json"));
        QVERIFY(offer);
        QSignalSpy progress(&upgrader, &Upgrader::progress);
        QSignalSpy replaced(&upgrader, &Upgrader::replaced);
        QSignalSpy failures(&upgrader, &Upgrader::failed);
        upgrader.download(*offer);
        QVERIFY(replaced.wait(10000));
        QCOMPARE(failures.size(), 0);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toLongLong(), new_program().size());
        QCOMPARE(read_file(site.program()), new_program());
        QCOMPARE(read_file(upgrader.backup_file()), kOldProgram);
        QVERIFY(QFileInfo(site.program()).isExecutable());
        QCOMPARE(site.copy_folder(), (QStringList{"dk-roulette", "dk-roulette.bak"}));
    }

    void every_failure_leaves_the_program_untouched_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("said");
        QTest::newRow("no server") << "no server"
                                   << "no version information";
        QTest::newRow("no answer") << "no answer"
                                   << "no version information";
        QTest::newRow("bad json") << "bad json"
                                  << "is not readable";
        QTest::newRow("digest mismatch") << "digest mismatch"
                                         << "SHA-256 digest differs";
        QTest::newRow("download cut short") << "cut short"
                                            << "ended after 227890 of 228890 bytes";
        QTest::newRow("unwritable folder") << "unwritable"
                                           << "cannot be written";
    }
    void every_failure_leaves_the_program_untouched()
    {
        QFETCH(QString, failure);
        QFETCH(QString, said);
        Site site;
        QVERIFY(site.started);
        Upgrader upgrader(site.program());
        upgrader.set_timeout_ms(300);
        QSignalSpy failures(&upgrader, &Upgrader::failed);
        QSignalSpy replaced(&upgrader, &Upgrader::replaced);
        QTcpServer silent; // accepts and never answers

        if (failure == u"no server" || failure == u"no answer" || failure == u"bad json") {
            QString url = site.url(u"/help");
            if (failure != u"bad json") {
                QVERIFY(silent.listen(QHostAddress::LocalHost));
                url = QStringLiteral("http://127.0.0.1:%1/version.json").arg(silent.serverPort());
                if (failure == u"no server")
                    silent.close();
            }
            upgrader.check(QUrl(url));
        } else {
            const auto offer = checked(upgrader, site.url(u"/version.json"));
            QVERIFY(offer);
            QByteArray served = new_program();
            if (failure == u"digest mismatch")
                served[100] = '#';
            else if (failure == u"cut short")
                served.chop(1000);
            else
                upgrader.set_program_file(QStringLiteral("/proc/self/exe")); // no one may write in /proc
            QVERIFY(write_file(site.offered(), served));
            upgrader.download(*offer);
        }
        QTRY_COMPARE(failures.size(), 1);
        QTest::qWait(50);
        QCOMPARE(failures.size(), 1); // said once
        QVERIFY2(failures.at(0).at(0).toString().contains(said), qPrintable(failures.at(0).at(0).toString()));
        QCOMPARE(replaced.size(), 0);
        QVERIFY(!upgrader.busy());
        QCOMPARE(read_file(site.program()), kOldProgram);
        QCOMPARE(site.copy_folder(), QStringList{"dk-roulette"});
    }

    // The whole client: the check waits for nothing, the question comes after
    // the welcome screen, and the upgrade ends the program as start-up expects.
    void the_player_upgrades_a_portable_copy_and_the_client_ends()
    {
        Site site;
        QVERIFY(site.started);
        const auto h = asked_client(site, site.program());
        QVERIFY(h);
        QSignalSpy ended(&h->client(), &Client::ended);
        Tf_upgrade *window = h->client().upgrade().window();
        QVERIFY(window->lbl_upgrade_info->text().contains(QStringLiteral("Version: 2.49")));
        QVERIFY(window->btn_upgrade->isVisible());
        QVERIFY(!window->btn_download_page->isVisible());
        QTest::mouseClick(window->btn_upgrade, Qt::LeftButton);
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(h->core().session.quit_requested);
        QCOMPARE(read_file(site.program()), new_program());
    }

    void closing_the_window_during_a_download_cancels_it()
    {
        Site site;
        QVERIFY(site.started);
        const auto h = asked_client(site, site.program());
        QVERIFY(h);
        Tf_upgrade *window = h->client().upgrade().window();
        QTest::mouseClick(window->btn_upgrade, Qt::LeftButton);
        QVERIFY(h->client().upgrade().upgrader().busy());
        window->close();
        QVERIFY(!h->client().upgrade().upgrader().busy());
        QTest::qWait(100);
        QVERIFY(!h->core().terminated());
        QCOMPARE(read_file(site.program()), kOldProgram);
        QCOMPARE(site.copy_folder(), QStringList{"dk-roulette"});
        const QString log = h->find<QPlainTextEdit>(QStringLiteral("system_log"))->toPlainText();
        QCOMPARE(log.count(QStringLiteral("Upgrade: canceled.")), 1);
    }

    void an_installed_program_only_points_to_the_download_page()
    {
        Site site;
        QVERIFY(site.started);
        const auto h = asked_client(site, QStringLiteral("/proc/self/exe"));
        QVERIFY(h);
        Tf_upgrade *window = h->client().upgrade().window();
        QVERIFY(!window->btn_upgrade->isVisible());
        QVERIFY(window->lbl_upgrade_info->text().contains(QStringLiteral("package manager")));
        QTest::mouseClick(window->btn_download_page, Qt::LeftButton);
        QCOMPARE(h->desktop.log, QStringList{QStringLiteral("url: ") + site.url(u"/download")});
        QVERIFY(!window->isVisible());
    }

    void a_check_without_answer_delays_nothing_and_is_one_quiet_line()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        test::ClientHarness h;
        h.client().upgrade().settings.url = QStringLiteral("http://127.0.0.1:%1/version.json").arg(silent.serverPort());
        h.client().upgrade().upgrader().set_timeout_ms(1500);
        h.write_settings_serial(QStringLiteral("SN-0001"));
        h.start();
        // The connection is made, the welcome screen closes and the login
        // opens while the check waits.
        QVERIFY(h.server.wait_for_client());
        QTRY_VERIFY(h.windows().login->isVisible());
        QVERIFY(h.client().upgrade().upgrader().busy());
        QCOMPARE(h.core().socket.state(), WSocketQZ::State::Connected);
        auto *log = h.find<QPlainTextEdit>(QStringLiteral("system_log"));
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("Upgrade: no version information")), 5000);
        QTest::qWait(100);
        QCOMPARE(log->toPlainText().count(QStringLiteral("Upgrade:")), 1);
        QVERIFY(!h.client().upgrade().window()->isVisible());
        QVERIFY(h.desktop.log.isEmpty());
    }
};

QTEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
