// The automatic upgrade of a whole client against an operator's site on a
// loopback port: only a signed statement is offered, a portable copy
// replaces itself, an installed one only says where the new version is, and
// nothing is offered while the player holds a seat in a game.

#include "app/upgrade_flow.h"
#include "client_harness.h"
#include "core/upgrade/upgrader.h"
#include "ui/session/login_dialog.h"
#include "ui/upgrade/upgrade_window.h"
#include "upgrade_site.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

// The bytes the portable copy starts with; tests compare the file against them to show it was left
// as it was after a refusal, a cancel or a put-off offer.
const QByteArray kOldProgram = "the old program";

// Builds the same bytes on every call, so the site, the signed statement and the final file
// comparison agree. The numbers 0 to 39999, each followed by a space, come to 20 + 270 + 3600 +
// 45000 + 180000 = 228890 bytes.
QByteArray new_program()
{
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += QByteArray::number(i) + ' ';
    return bytes;
}

// True only when the file opened and every byte was written; Truncate drops any longer earlier
// content, so the file then holds exactly these bytes.
bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as "(missing)" rather than as empty, so a comparison against
// an expected program fails instead of passing.
QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The operator's site offering version 249, and a portable copy of the old
// program in a folder of its own.
struct Site {
    // The copy folder must exist before the program is written into it. The statement is made only
    // after the download is on the site, and it is served at once, so a plain Site already offers
    // a valid version 249.
    Site()
    {
        QDir(dir.path()).mkdir(QStringLiteral("copy"));
        write_file(program(), kOldProgram);
        // Owner read, write and execute make the copy runnable and replaceable by this user; the
        // upgrade test later checks that the replaced file is still executable.
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        site.put(QStringLiteral("/download/dk-roulette"), new_program());
        offered = statement();
        offer(offered);
    }
    // Signs over new_program(), the same bytes the site serves at /download/dk-roulette, so size
    // and hash match the download; the page stays a relative path like the download path.
    VersionStatement statement() const
    {
        VersionStatement s = op.statement(new_program(), 249, {QStringLiteral("/download/dk-roulette")});
        s.page = QUrl(QStringLiteral("/download"));
        return s;
    }
    // Replaces what /version.json serves; the refusal tests overwrite it through site.put with bad
    // statements instead.
    void offer(const VersionStatement &s) { site.put(QStringLiteral("/version.json"), op.envelope(s)); }
    QString program() const { return dir.filePath(QStringLiteral("copy/dk-roulette")); }
    // Hidden files are listed too, so any leftover beside the program, backup or otherwise, shows
    // up in the comparison.
    QStringList copy_folder() const
    {
        return QDir(dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files | QDir::Hidden);
    }

    // A whole client whose upgrade trusts this operator and asks this site.
    std::unique_ptr<test::ClientHarness> client(const QString &program_file = QString()) const
    {
        // Points a fresh client only at this fixture: the site's statement URL, the program path
        // (the fixture's copy unless a test passes another), this operator's keys, a key file that
        // is never created, and a package-list folder that exists only when a test makes it.
        auto h = std::make_unique<test::ClientHarness>();
        UpgradeSettings &u = h->client().upgrade().settings;
        u.url = site.url(u"/version.json");
        u.program_file = program_file.isEmpty() ? program() : program_file;
        u.keys = op.trusted();
        u.key_file = dir.filePath(QStringLiteral("no-key-file"));
        h->client().upgrade().upgrader().set_package_lists(dir.filePath(QStringLiteral("dpkg-info")));
        h->write_settings_serial(QStringLiteral("SN-0001"));
        return h;
    }

    // Holds the copy folder and, when made, dpkg-info. As the first member it is destroyed last,
    // after the site and the operator.
    QTemporaryDir dir;
    test::UpgradeSite site;
    test::TestOperator op;
    // The statement offered by the constructor; tests read its size, hash and issue time from it.
    VersionStatement offered;
};

// Keeps only the system log lines that start with "Upgrade:", in order. Tests count them to show
// the check wrote exactly one line and no later one.
QStringList upgrade_lines(test::ClientHarness &h)
{
    QStringList out;
    const QString log = h.find<QPlainTextEdit>(QStringLiteral("system_log"))->toPlainText();
    for (const QString &line : log.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Upgrade:")))
            out << line;
    }
    return out;
}

// Started and showing the question; null when it never came.
std::unique_ptr<test::ClientHarness> asked_client(const Site &site, const QString &program = QString())
{
    auto h = site.client(program);
    h->start();
    // Waits up to five seconds for the upgrade window. A client that never shows it comes back
    // null, so the caller's QVERIFY(h) fails at that point.
    if (!QTest::qWaitFor([&h] { return h->client().upgrade().window()->isVisible(); }, 5000))
        return nullptr;
    return h;
}

// Puts the player in room r5 with the given state and emits both change signals, as a server
// answer would. Tests pass "1" or "0" to hold a seat in a game, and "2" or "3" to end it.
void seat(test::ClientHarness &h, const QString &room_state)
{
    GameState &g = h.core().game;
    g.joined_room = QStringLiteral("r5");
    g.room(g.joined_room_index()).room_state = room_state;
    Q_EMIT g.joined_room_changed();
    Q_EMIT g.rooms_changed();
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registered before any test runs, so signal spies and queued signals can carry
    // VersionStatement values.
    void initTestCase() { qRegisterMetaType<VersionStatement>(); }

    // The program is 248 and the site offers 249, one above. version_text puts two digits after
    // the point: 248 gives "2.48" and 300 gives "3.00".
    void this_program_is_version_248()
    {
        QCOMPARE(program_version(), 248);
        QCOMPARE(version_text(program_version()), QStringLiteral("2.48"));
        QCOMPARE(version_text(300), QStringLiteral("3.00"));
        test::ClientHarness h;
        QCOMPARE(h.find<QLabel>(QStringLiteral("lbl_version"))->text(), QStringLiteral("Version: 2.48"));
    }

    void only_a_signed_statement_is_offered_data()
    {
        // Each row names how the served statement is bad and the text the single log line must end
        // with or contain. "replay" serves the valid statement, but the settings already hold a
        // later issue time.
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("said");
        QTest::newRow("unsigned, otherwise perfect") << "unsigned" << "is refused: it is not signed.";
        QTest::newRow("the old unsigned file") << "old format" << "is refused: it is not a signed version statement";
        QTest::newRow("signed by someone else") << "stranger" << "is refused: it is signed by no key this copy knows.";
        QTest::newRow("replayed older statement") << "replay" << "a replay.";
    }
    void only_a_signed_statement_is_offered()
    {
        QFETCH(QString, served);
        QFETCH(QString, said);
        Site site;
        const VersionStatement s = site.offered;
        if (served == u"unsigned") {
            // The same statement bytes in an envelope, with an empty list passed as its second
            // argument.
            site.site.put(QStringLiteral("/version.json"), envelope_bytes(statement_bytes(s), {}));
        } else if (served == u"old format") {
            // Old unenveloped JSON with the right version, size and hash but nothing signed.
            site.site.put(QStringLiteral("/version.json"),
                          QStringLiteral("{\"version\": 249, \"url\": \"/download/dk-roulette\", \"size\": %1, "
                                         "\"sha256\": \"%2\", \"page\": \"/download\"}")
                              .arg(s.size)
                              .arg(QString::fromLatin1(s.sha256))
                              .toUtf8());
        } else if (served == u"stranger") {
            // A new TestOperator signs with keys this client was never given.
            site.site.put(QStringLiteral("/version.json"), test::TestOperator().envelope(s));
        }
        const auto h = site.client();
        if (served == u"replay") {
            // A newer statement was accepted on an earlier start.
            QSettings settings(h->home() + QStringLiteral("dk-roulette.qz"), QSettings::IniFormat);
            // An issue time sixty seconds after the offered one makes the offered statement older
            // than the remembered one, which the client treats as a replay.
            settings.setValue(QStringLiteral("UPGRADE/ISSUED"), statement_time(s.issued.addSecs(60)));
        }
        QSignalSpy offered(&h->client().upgrade().upgrader(), &Upgrader::offered);
        h->start();
        QTRY_COMPARE(upgrade_lines(*h).size(), 1);
        QVERIFY2(upgrade_lines(*h).first().endsWith(said) || upgrade_lines(*h).first().contains(said),
                 qPrintable(upgrade_lines(*h).first()));
        // Once the login shows, a further 50 ms gives any second line or late offer time to
        // appear. None may come, the download is never fetched, and the program stays old.
        QTRY_VERIFY(h->windows().login->isVisible());
        QTest::qWait(50);
        QCOMPARE(upgrade_lines(*h).size(), 1);
        QCOMPARE(offered.size(), 0);
        QVERIFY(!h->client().upgrade().window()->isVisible());
        QCOMPARE(site.site.requests(QStringLiteral("/download/dk-roulette")), 0);
        QCOMPARE(read_file(site.program()), kOldProgram);
    }

    void a_copy_without_a_key_never_asks()
    {
        Site site;
        const auto h = site.client();
        // Clearing the keys after client() but before start() leaves a copy that trusts no key; it
        // must not even ask for /version.json.
        h->client().upgrade().settings.keys.clear();
        h->start();
        QTRY_VERIFY(h->windows().login->isVisible());
        QCOMPARE(upgrade_lines(*h),
                 QStringList{"Upgrade: this copy knows no signing key, so it never offers an upgrade."});
        QCOMPARE(site.site.requests(QStringLiteral("/version.json")), 0);
    }

    // The check waits for nothing, the question comes after the welcome
    // screen, and the upgrade ends the program as start-up expects.
    void the_player_upgrades_a_portable_copy_and_the_client_ends()
    {
        Site site;
        const auto h = asked_client(site);
        QVERIFY(h);
        QSignalSpy ended(&h->client(), &Client::ended);
        Tf_upgrade *window = h->client().upgrade().window();
        QVERIFY(window->lbl_upgrade_info->text().contains(QStringLiteral("Version: 2.49")));
        QVERIFY(window->btn_upgrade->isVisible());
        QVERIFY(!window->btn_download_page->isVisible());
        // One click downloads, replaces the program and ends the client with a quit request. The
        // old program is kept as dk-roulette.bak, and nothing else is left in the folder.
        QTest::mouseClick(window->btn_upgrade, Qt::LeftButton);
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(h->core().session.quit_requested);
        QCOMPARE(read_file(site.program()), new_program());
        QVERIFY(QFileInfo(site.program()).isExecutable());
        QCOMPARE(site.copy_folder(), (QStringList{"dk-roulette", "dk-roulette.bak"}));
        // The statement is remembered: an older one is a replay from now on.
        QCOMPARE(read_newest_issued(h->core().session.settings_file), site.offered.issued);
    }

    void closing_the_window_during_a_download_cancels_it()
    {
        Site site;
        const auto h = asked_client(site);
        QVERIFY(h);
        Tf_upgrade *window = h->client().upgrade().window();
        QTest::mouseClick(window->btn_upgrade, Qt::LeftButton);
        // busy() right after the click shows the download began. close() must stop it
        // synchronously, since busy() is read again with no event-loop turn between.
        QVERIFY(h->client().upgrade().upgrader().busy());
        window->close();
        QVERIFY(!h->client().upgrade().upgrader().busy());
        // The wait lets any late reply act; the client must still run, no backup may appear, and
        // the log holds only the cancel line.
        QTest::qWait(100);
        QVERIFY(!h->core().terminated());
        QCOMPARE(read_file(site.program()), kOldProgram);
        QCOMPARE(site.copy_folder(), QStringList{"dk-roulette"});
        QCOMPARE(upgrade_lines(*h), QStringList{"Upgrade: canceled."});
    }

    void an_installed_copy_only_informs_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("listed by the package manager") << "packaged" << "package manager";
        QTest::newRow("under /usr") << "usr" << "installed in a folder it may not change";
    }
    void an_installed_copy_only_informs()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        Site site;
        // The usr row uses an existing program under /usr. The packaged row uses the portable
        // copy, listing its canonical path in a .list file inside the folder given to
        // set_package_lists.
        QString program = QStringLiteral("/usr/bin/env");
        if (where == u"packaged") {
            program = site.program();
            QVERIFY(QDir().mkpath(site.dir.filePath(QStringLiteral("dpkg-info"))));
            QVERIFY(write_file(site.dir.filePath(QStringLiteral("dpkg-info/dk-roulette.list")),
                               QFile::encodeName(QFileInfo(program).canonicalFilePath()) + '\n'));
        }
        // The program's bytes before the offer. The download-page button must only open the site's
        // /download page through the desktop, close the window, fetch nothing and leave the file
        // unchanged.
        const QByteArray before = read_file(program);
        const auto h = asked_client(site, program);
        QVERIFY(h);
        Tf_upgrade *window = h->client().upgrade().window();
        QVERIFY(!window->btn_upgrade->isVisible());
        QVERIFY(window->lbl_upgrade_info->text().contains(QStringLiteral("Version: 2.49")));
        QVERIFY2(window->lbl_upgrade_info->text().contains(text), qPrintable(window->lbl_upgrade_info->text()));
        QTest::mouseClick(window->btn_download_page, Qt::LeftButton);
        QCOMPARE(h->desktop.log, QStringList{QStringLiteral("url: ") + site.site.url(u"/download")});
        QVERIFY(!window->isVisible());
        QCOMPARE(site.site.requests(QStringLiteral("/download/dk-roulette")), 0);
        QCOMPARE(read_file(program), before);
    }

    void no_offer_while_seated_in_a_game_data()
    {
        QTest::addColumn<QString>("room_state");
        QTest::newRow("running") << "1";
        QTest::newRow("tickets bought") << "0";
    }
    void no_offer_while_seated_in_a_game()
    {
        QFETCH(QString, room_state);
        Site site;
        const auto h = site.client();
        // Seated before start, the statement is still checked and offered, and offered fires once.
        // The window stays hidden until the room state moves to "2".
        seat(*h, room_state);
        QSignalSpy offered(&h->client().upgrade().upgrader(), &Upgrader::offered);
        h->start();
        QTRY_COMPARE(offered.size(), 1);
        QTRY_VERIFY(h->windows().login->isVisible());
        QTest::qWait(50);
        Tf_upgrade *window = h->client().upgrade().window();
        QVERIFY(!window->isVisible());
        // The game ends: the offer comes.
        seat(*h, QStringLiteral("2"));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->lbl_upgrade_info->text().contains(QStringLiteral("Version: 2.49")));
    }

    void a_seat_taken_while_asked_puts_the_offer_off()
    {
        Site site;
        const auto h = asked_client(site);
        QVERIFY(h);
        Tf_upgrade *window = h->client().upgrade().window();
        QTest::mouseClick(window->btn_upgrade, Qt::LeftButton);
        QVERIFY(h->client().upgrade().upgrader().busy());
        // The answer to a join sent just before the question came up.
        seat(*h, QStringLiteral("1"));
        QVERIFY(!window->isVisible());
        QVERIFY(!h->client().upgrade().upgrader().busy());
        QCOMPARE(upgrade_lines(*h), QStringList{"Upgrade: Version: 2.49 is offered again when your game is over."});
        QCOMPARE(read_file(site.program()), kOldProgram);
        QCOMPARE(site.copy_folder(), QStringList{"dk-roulette"});
        // Ending the game brings the window back with the upgrade button and an empty status line,
        // so nothing is left over from the stopped download.
        seat(*h, QStringLiteral("3"));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->btn_upgrade->isVisible());
        QVERIFY(window->lbl_upgrade_status->text().isEmpty());
    }

    void a_check_without_answer_delays_nothing_and_is_one_quiet_line()
    {
        // Accepts connections but never answers, so the check can end only through the 1500 ms
        // timeout set below.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Site site;
        const auto h = site.client();
        h->client().upgrade().settings.url = QStringLiteral("http://127.0.0.1:%1/version.json").arg(silent.serverPort());
        h->client().upgrade().upgrader().set_timeout_ms(1500);
        h->start();
        // The connection is made, the welcome screen closes and the login
        // opens while the check waits.
        QVERIFY(h->server.wait_for_client());
        // The login shows while the upgrader is still busy and the game socket is connected, so
        // the check holds nothing back. After the timeout there is exactly one line, no window and
        // no desktop action.
        QTRY_VERIFY(h->windows().login->isVisible());
        QVERIFY(h->client().upgrade().upgrader().busy());
        QCOMPARE(h->core().socket.state(), WSocketQZ::State::Connected);
        QTRY_VERIFY_WITH_TIMEOUT(!upgrade_lines(*h).isEmpty(), 5000);
        QTest::qWait(100);
        QCOMPARE(upgrade_lines(*h).size(), 1);
        QVERIFY(upgrade_lines(*h).first().startsWith(QStringLiteral("Upgrade: no version statement from")));
        QVERIFY(!h->client().upgrade().window()->isVisible());
        QVERIFY(h->desktop.log.isEmpty());
    }
};

QTEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
