/*
 * Tests the client's start-up path and the local state it relies on. Machine identifiers are
 * trimmed and length-checked before the login dialog opens. A known machine gets its serial number
 * from the server, and an unknown one goes through the referral and account dialogs. The main
 * window waits disabled at the top right. SingleInstance keeps one client per user through a lock
 * file and a socket, in a folder chosen by user_runtime_folder. Player files go to a private data
 * folder, and LinuxMachineIds reads serials from a sysfs and udev tree rooted where the test
 * points it. Most tests build their own temporary folders, so they share no state on disk.
 */
#include "client_harness.h"

#include "app/default_services.h"
#include "app/single_instance.h"
#include "core/account/avatar_codec.h"
#include "core/session/client_core.h"
#include "core/session/local_files.h"
#include "core/session/options_store.h"
#include "ui/account/my_account.h"
#include "ui/account/referral.h"
#include "ui/account/rule_edit.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QSysInfo>
#include <QUuid>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace dk;

namespace {

// Creates missing parent folders first. Returns true only when the file opened and every byte was
// written, so a short write fails the calling QVERIFY.
bool write_file(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. Only the permission,
// setuid, setgid and sticky bits are kept. A missing path gives 0, which matches no expected mode,
// so the comparison fails instead of passing by accident.
unsigned mode_of(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A client started as players start it: no --home, an ordinary file-creation
// mask, and the player's data folder from the environment.
struct PlayersClient {
    // An empty data_home means the object's own temporary folder. XDG_DATA_HOME and the umask are
    // set before the Client is built, and the folder checks below find the client's files under
    // that data path.
    explicit PlayersClient(const QString &data_home = QString())
    {
        // XDG_DATA_HOME is set before the Client is built, and the tests below find every client
        // folder under this path.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.isEmpty() ? data.path() : data_home));
        ::umask(022);
        ClientSettings settings;
        ClientServices services;
        services.sound = &sound;
        services.machine_ids = &ids;
        services.desktop = &desktop;
        client = std::make_unique<Client>(settings, services);
    }
    // The client is destroyed while XDG_DATA_HOME still points at its folder. Only then is the
    // variable removed, so later tests start without it.
    ~PlayersClient()
    {
        client.reset();
        qunsetenv("XDG_DATA_HOME");
    }
    SessionState &session() { return client->core().session; }

    // The members below the client's services are declared before client, so they are built before
    // it and still live while it runs.
    QTemporaryDir data;
    RecordingSound sound;
    FixedMachineIds ids{QStringLiteral("B"), QStringLiteral("D")};
    test::ScriptedDesktop desktop;
    std::unique_ptr<Client> client;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The limit is 48 characters after blanks are removed. 49 on either identifier ends the
    // program with that identifier's error code, and both together give both warnings in order.
    // The "48" row pins the boundary as allowed.
    void identifiers_over_48_characters_end_the_program_data()
    {
        QTest::addColumn<int>("bios_length");
        QTest::addColumn<int>("disk_length");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("bios") << 49 << 10 << QStringList{"Application Error Code: E001. Please contact support."};
        QTest::newRow("disk") << 10 << 60 << QStringList{"Application Error Code: E002. Please contact support."};
        QTest::newRow("both") << 49 << 49
                              << QStringList{"Application Error Code: E001. Please contact support.",
                                             "Application Error Code: E002. Please contact support."};
        QTest::newRow("48 is allowed") << 48 << 48 << QStringList{};
    }
    void identifiers_over_48_characters_end_the_program()
    {
        QFETCH(int, bios_length);
        QFETCH(int, disk_length);
        QFETCH(QStringList, warnings);
        test::ClientHarness::Options o;
        // Blanks do not count: they are removed first.
        o.bios = QString(bios_length, u'B') + QStringLiteral("   ");
        o.disk = QStringLiteral(" ") + QString(disk_length, u'D');
        test::ClientHarness h(o);
        // The size equals bios_length even though three blanks were appended, which shows the
        // blanks were stripped before the identifier was stored.
        QCOMPARE(h.core().session.machine_id_bios.size(), bios_length);
        h.write_settings_serial(QStringLiteral("SN-1"));
        h.start();
        // With no warnings expected, the row is the boundary case. The login dialog must appear
        // and the program must keep running.
        if (warnings.isEmpty()) {
            QTRY_VERIFY(h.windows().login->isVisible());
            QVERIFY(!h.core().terminated());
            return;
        }
        // The warnings are read from the scripted desktop, and the login dialog must never have
        // been shown.
        QTRY_VERIFY(h.core().terminated());
        QCOMPARE(h.desktop.texts(QStringLiteral("warn")), warnings);
        QVERIFY(!h.windows().login->isVisible());
    }

    // No serial is written to the settings first, so the client asks the server for one. The
    // blanks inside "AB 12 CD" are removed, giving AB12CD. The all-blank disk identifier goes out
    // as the same "`" marker that LinuxMachineIds returns when it finds nothing. The answered
    // serial is shown on the login dialog and written to the settings file, and the referral
    // dialog stays closed.
    void a_known_machine_gets_its_serial_number_during_the_wait()
    {
        test::ClientHarness::Options o;
        o.bios = QStringLiteral("AB 12 CD");
        o.disk = QStringLiteral("   ");
        test::ClientHarness h(o);
        h.server.respond(QStringLiteral("qz_search_sn&"), QStringList{QStringLiteral("qz_search_sn_responce&SN-KNOWN")});
        h.start();
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_search_sn&")), QStringLiteral("qz_search_sn&AB12CD^`^"));
        QTRY_VERIFY(h.windows().login->isVisible());
        QVERIFY(!h.windows().referral->isVisible());
        QCOMPARE(h.windows().login->lbl_SN_value->text(), QStringLiteral("SN-KNOWN"));
        QCOMPARE(read_serial_number(h.core().session.settings_file), QStringLiteral("SN-KNOWN"));
    }

    // With no serial in the settings, the client shows the referral dialog. The scripted answer
    // accepts the code and opens the account window. Cancelling that window returns to the
    // referral dialog, not to the login dialog.
    void closing_the_account_window_leads_back_to_the_referral_dialog()
    {
        test::ClientHarness h;
        h.server.respond(QStringLiteral("qz_check_referral_code&"),
                         QStringList{QStringLiteral("qz_check_referral_code_responce&anna")});
        h.start();
        Tf_referral *referral = h.windows().referral;
        QTRY_VERIFY(referral->isVisible());
        // A late answer to the search still counts, but the loop goes on.
        referral->e_referral_code->setText(QStringLiteral("anna"));
        QTest::mouseClick(referral->btn_send, Qt::LeftButton);
        Tf_my_account *account = h.windows().my_account;
        QTRY_VERIFY(account->isVisible());
        QTest::mouseClick(account->btn_cancel, Qt::LeftButton);
        QTRY_VERIFY(referral->isVisible());
        QVERIFY(!account->isVisible());
        QVERIFY(!h.windows().login->isVisible());
        // Exit (confirmed) ends without the login dialog.
        QTest::mouseClick(referral->btn_exit, Qt::LeftButton);
        // qWait gives queued events time to run, so the check below would catch a login dialog
        // shown late after termination.
        QVERIFY(h.core().terminated());
        QTest::qWait(30);
        QVERIFY(!h.windows().login->isVisible());
    }

    // A serial is already in the settings, so the client goes straight to the login dialog. The
    // main window is already shown behind it but disabled. Its top equals the available area's
    // top, and its right edge may differ from the area's right edge by at most 4 pixels.
    void the_main_window_waits_disabled_at_the_top_right()
    {
        test::ClientHarness h;
        h.write_settings_serial(QStringLiteral("SN-1"));
        h.start();
        Tf_main *main = h.windows().main;
        QTRY_VERIFY(h.windows().login->isVisible());
        QVERIFY(main->isVisible());
        QVERIFY(!main->isEnabled());
        QCOMPARE(main->windowTitle(), QStringLiteral("Dasher-Keepers Roulette | Multiplayer Performance Game"));
        QCOMPARE(main->y(), main->screen()->availableGeometry().top());
        QVERIFY(qAbs(main->frameGeometry().right() - main->screen()->availableGeometry().right()) <= 4);
    }

    void a_second_copy_is_refused_and_raises_the_first()
    {
        // A fresh UUID in the key keeps this test's lock apart from any other running client or
        // test.
        const QString key = QStringLiteral("dk-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SingleInstance first(key);
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstance::raise_requested);
        SingleInstance second(key);
        QVERIFY(!second.acquire());
        // The refused copy can still reach the first one. The spy must count exactly one
        // raise_requested.
        QVERIFY(second.ask_first_to_raise());
        QTRY_COMPARE(raised.size(), 1);
    }

    void a_stale_lock_does_not_block()
    {
        const QString key = QStringLiteral("dk-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SingleInstance probe(key);
        // A lock file left by a process that no longer runs.
        QVERIFY(write_file(probe.lock_file_name(),
                           "999999999\ndk-roulette\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        SingleInstance guard(key);
        QVERIFY(guard.acquire());
        SingleInstance other(key);
        QVERIFY(!other.acquire());
    }

    // An absolute XDG_DATA_HOME is used as given. An empty or relative one falls back to
    // .local/share under the given home. The result always ends with the dk-roulette folder and a
    // trailing slash.
    void the_players_data_folder_data()
    {
        QTest::addColumn<QString>("xdg_data_home");
        QTest::addColumn<QString>("folder");
        QTest::newRow("XDG_DATA_HOME") << "/srv/data" << "/srv/data/dk-roulette/";
        QTest::newRow("unset") << "" << "/home/anna/.local/share/dk-roulette/";
        QTest::newRow("relative, ignored") << "data" << "/home/anna/.local/share/dk-roulette/";
    }
    void the_players_data_folder()
    {
        QFETCH(QString, xdg_data_home);
        QFETCH(QString, folder);
        QCOMPARE(default_application_folder(xdg_data_home, QStringLiteral("/home/anna")), folder);
    }

    // Installed or portable, the client's files go to the player's data
    // folder, never beside the program (which root could write).
    void the_client_keeps_its_files_in_the_players_data_folder()
    {
        PlayersClient p;
        // Every path is derived from XDG_DATA_HOME. The shipped picture must already have been
        // placed there during construction, and no logs folder may appear beside the test binary.
        QCOMPARE(p.session().application_folder, p.data.path() + QStringLiteral("/dk-roulette/"));
        QCOMPARE(p.session().settings_file, p.data.path() + QStringLiteral("/dk-roulette/dk-roulette.qz"));
        QCOMPARE(p.session().options_file, p.data.path() + QStringLiteral("/dk-roulette/dk-roulette.ini"));
        QCOMPARE(p.session().logs_folder, p.data.path() + QStringLiteral("/dk-roulette/logs/"));
        QVERIFY(QFileInfo::exists(p.session().application_folder + QStringLiteral("dpa.jpg")));
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/logs")));
    }

    // Folders must be 0700 and files 0600, although PlayersClient sets umask 022. Each row checks
    // one path made by a different writer.
    void files_and_folders_are_private_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("application folder") << "dk-roulette" << 0700u;
        QTest::newRow("logs folder") << "dk-roulette/logs" << 0700u;
        QTest::newRow("avatars folder") << "dk-roulette/avatars" << 0700u;
        QTest::newRow("a shipped sound") << "dk-roulette/round_start.wav" << 0600u;
        QTest::newRow("settings") << "dk-roulette/dk-roulette.qz" << 0600u;
        QTest::newRow("options") << "dk-roulette/dk-roulette.ini" << 0600u;
        QTest::newRow("an avatar") << "dk-roulette/avatars/anna.jpg" << 0600u;
        QTest::newRow("any other file the client makes") << "dk-roulette/logs/game.txt" << 0600u;
    }
    void files_and_folders_are_private()
    {
        QFETCH(QString, what);
        QFETCH(unsigned, mode);
        // Each row builds the same state and then checks only its own path. The settings and
        // options are written with the client's writers, an avatar is stored from a download
        // answer, and a log is written by the test itself with QSaveFile.
        PlayersClient p;
        QVERIFY(write_serial_number(p.session().settings_file, QStringLiteral("SN-1")));
        QVERIFY(write_options(p.session().options_file, p.client->core().options));
        const QByteArray picture = "a picture";
        // store_download returns the player name parsed from the answer, which is also the
        // avatar's file name.
        QCOMPARE(p.client->core().avatars.store_download(
                     QStringLiteral("qz_download_avatar_responce&<player_name>anna</player_name><avatar>") +
                     encode_avatar_text(picture) + QStringLiteral("</avatar>")),
                 QStringLiteral("anna"));
        QSaveFile log(p.session().logs_folder + QStringLiteral("game.txt"));
        QVERIFY(log.open(QIODevice::WriteOnly) && log.write("round 1") == 7 && log.commit());
        QCOMPARE(mode_of(p.data.filePath(what)), mode);
    }

    // Folders and a settings file left open at 0755 and 0644 must be tightened to 0700 and 0600 by
    // a client starting over them. The inner block destroys the client before the modes are read.
    void an_existing_data_folder_is_closed_and_a_named_home_left_alone()
    {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("dk-roulette/logs")));
        for (const QString &f : {QStringLiteral("dk-roulette"), QStringLiteral("dk-roulette/logs")})
            QVERIFY(::chmod(QFile::encodeName(data.filePath(f)).constData(), 0755) == 0);
        QVERIFY(write_file(data.filePath(QStringLiteral("dk-roulette/dk-roulette.qz")), "[PLAYER]\nSN=1\n"));
        QVERIFY(::chmod(QFile::encodeName(data.filePath(QStringLiteral("dk-roulette/dk-roulette.qz"))).constData(), 0644) == 0);
        {
            PlayersClient p(data.path());
            QCOMPARE(p.session().application_folder, data.path() + QStringLiteral("/dk-roulette/"));
        }
        QCOMPARE(mode_of(data.filePath(QStringLiteral("dk-roulette"))), 0700u);
        QCOMPARE(mode_of(data.filePath(QStringLiteral("dk-roulette/logs"))), 0700u);
        QCOMPARE(mode_of(data.filePath(QStringLiteral("dk-roulette/dk-roulette.qz"))), 0600u);
        // A folder the player names with --home keeps its own mode; what the
        // client puts in it is private.
        QTemporaryDir home;
        QVERIFY(::chmod(QFile::encodeName(home.path()).constData(), 0755) == 0);
        // set_local_files with an explicit home stands for a --home folder. make_local_folders
        // must leave that folder's mode alone and still create logs at 0700.
        SessionState s;
        set_local_files(s, home.path());
        QVERIFY(make_local_folders(s));
        QCOMPARE(mode_of(home.path()), 0755u);
        QCOMPARE(mode_of(s.logs_folder), 0700u);
    }

    // adopt_files_beside_program returns how many files it copied into the data folder. A settings
    // file already in the data folder is not overwritten, so that row copies only the options.
    // Symbolic links beside the program are not followed, and an empty program folder copies
    // nothing.
    void settings_left_beside_a_portable_program_are_adopted_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("already_there");
        QTest::addColumn<int>("copied");
        QTest::newRow("settings and options") << "files" << false << 2;
        QTest::newRow("the data folder has its own") << "files" << true << 1;
        QTest::newRow("links are not followed") << "links" << false << 0;
        QTest::newRow("nothing beside") << "" << false << 0;
    }
    void settings_left_beside_a_portable_program_are_adopted()
    {
        QFETCH(QString, beside);
        QFETCH(bool, already_there);
        QFETCH(int, copied);
        QTemporaryDir program, data, elsewhere;
        if (beside == u"files") {
            QVERIFY(write_file(program.filePath(QStringLiteral("dk-roulette.qz")), "[PLAYER]\nSN=OLD-1\n"));
            QVERIFY(write_file(program.filePath(QStringLiteral("dk-roulette.ini")), "[Sound]\nBackground_Sound=1\n"));
        } else if (beside == u"links") {
            QVERIFY(write_file(elsewhere.filePath(QStringLiteral("x")), "[PLAYER]\nSN=LINKED\n"));
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("x")), program.filePath(QStringLiteral("dk-roulette.qz"))));
        }
        if (already_there)
            QVERIFY(write_file(data.filePath(QStringLiteral("dk-roulette.qz")), "[PLAYER]\nSN=NEW-2\n"));
        QCOMPARE(adopt_files_beside_program(program.path(), data.path()), copied);
        // NEW-2 survives when the data folder had its own settings, and OLD-1 arrives otherwise.
        // The copied options file is made 0600.
        if (beside == u"files") {
            QCOMPARE(read_serial_number(data.filePath(QStringLiteral("dk-roulette.qz"))),
                     already_there ? QStringLiteral("NEW-2") : QStringLiteral("OLD-1"));
            QCOMPARE(mode_of(data.filePath(QStringLiteral("dk-roulette.ini"))), 0600u);
        }
    }

    // A runtime folder is accepted only when it is absolute, not a link, and closed to others. Any
    // other case falls back to a per-user folder under the temporary directory, named by the
    // effective user id and created 0700. If that fallback path is already a symbolic link, no
    // folder is returned.
    void the_lock_folder_is_the_users_own_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or "none"
        QTest::newRow("a private XDG_RUNTIME_DIR") << "private" << "runtime";
        QTest::newRow("no XDG_RUNTIME_DIR") << "unset" << "fallback";
        QTest::newRow("one others may enter") << "open" << "fallback";
        QTest::newRow("a link") << "link" << "fallback";
        QTest::newRow("a relative path") << "relative" << "fallback";
        QTest::newRow("the fallback is a link someone left") << "squatted" << "none";
    }
    void the_lock_folder_is_the_users_own()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString run = root.filePath(QStringLiteral("run"));
        const QString temp = root.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(run) && QDir().mkpath(temp));
        QVERIFY(::chmod(QFile::encodeName(run).constData(), runtime == u"open" ? 0755 : 0700) == 0);
        QString given = run;
        if (runtime == u"unset")
            given.clear();
        else if (runtime == u"link") {
            given = root.filePath(QStringLiteral("run-link"));
            QVERIFY(QFile::link(run, given));
        } else if (runtime == u"relative")
            given = QStringLiteral("run");
        // The expected fallback name is built the same way the function is expected to build it:
        // the temporary folder plus the effective user id.
        const QString fallback = temp + QStringLiteral("/dk-roulette-%1").arg(::geteuid());
        if (runtime == u"squatted")
            QVERIFY(QFile::link(root.path(), fallback));
        // For "squatted" no runtime folder is given, which forces the fallback path that the test
        // has already replaced with a link to root.
        const QString folder = user_runtime_folder(runtime == u"squatted" ? QString() : given, temp);
        if (expected == u"runtime")
            QCOMPARE(folder, run);
        else if (expected == u"fallback") {
            QCOMPARE(folder, fallback);
            QCOMPARE(mode_of(fallback), 0700u);
        } else {
            QCOMPARE(folder, QString());
            // No folder to trust: the check cannot be made, and the player
            // is not kept out by it.
            SingleInstance guard(QStringLiteral("dk-test"), folder);
            QVERIFY(guard.acquire());
        }
    }

    void the_lock_follows_xdg_runtime_dir()
    {
        QTemporaryDir run;
        QVERIFY(::chmod(QFile::encodeName(run.path()).constData(), 0700) == 0);
        // The variable is removed right after construction, yet the lock name still points into
        // it. This shows SingleInstance reads XDG_RUNTIME_DIR once, when it is built.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        SingleInstance guard(QStringLiteral("dk-roulette-SemaphoreName"));
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(guard.lock_file_name(), run.filePath(QStringLiteral("dk-roulette-SemaphoreName.lock")));
        QVERIFY(guard.acquire());
        QVERIFY(QFileInfo::exists(guard.lock_file_name()));
        QVERIFY(QFileInfo::exists(guard.socket_name()));
        // acquire creates both the lock file and the socket in the runtime folder and leaves
        // nothing under the system temporary folder.
        QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("dk-roulette-SemaphoreName.lock"))));
    }

    // The same key in two different folders stands for two users. Both acquire, and a second copy
    // in bob's folder is refused and raises only bob's first copy.
    void two_users_each_run_their_client()
    {
        QTemporaryDir anna, bob;
        const QString key = QStringLiteral("dk-roulette-SemaphoreName");
        SingleInstance annas(key, anna.path());
        SingleInstance bobs(key, bob.path());
        QVERIFY(annas.acquire());
        QVERIFY(bobs.acquire());
        QSignalSpy raised(&bobs, &SingleInstance::raise_requested);
        SingleInstance bobs_second(key, bob.path());
        QVERIFY(!bobs_second.acquire());
        QVERIFY(bobs_second.ask_first_to_raise());
        QTRY_COMPARE(raised.size(), 1);
    }

    void linux_identifiers_come_from_sysfs_and_udev()
    {
        QTemporaryDir root;
        const QString r = root.path() + u'/';
        // LinuxMachineIds reads from the given root, so an empty temporary tree stands for a
        // machine without sysfs or udev. With nothing found, the BIOS serial is the "`" marker.
        LinuxMachineIds none(r);
        QCOMPARE(none.bios_serial(), QStringLiteral("`"));
        QVERIFY(write_file(r + QStringLiteral("sys/class/dmi/id/product_serial"), "To Be Filled By O.E.M.\n"));
        QVERIFY(write_file(r + QStringLiteral("sys/class/dmi/id/board_serial"), " PF2A&9 X^\n"));
        // The product serial holds a vendor placeholder, so the board serial is used instead. From
        // " PF2A&9 X^", '&' and '^' are removed and the outer blanks trimmed, giving "PF2A9 X".
        // Both characters are the separators of the request lines, as in the search request above.
        QCOMPARE(LinuxMachineIds(r).bios_serial(), QStringLiteral("PF2A9 X"));
        QVERIFY(write_file(r + QStringLiteral("run/udev/data/b8:1"), "S:disk/by-id/x\nE:ID_SERIAL=Samsung_SSD_S3Z\nE:ID_SERIAL_SHORT=S3Z9NB0K\n"));
        // The udev record is named b<major>:<minor>. ID_SERIAL_SHORT is taken over ID_SERIAL.
        QCOMPARE(LinuxMachineIds(r).block_device_serial(8, 1), QStringLiteral("S3Z9NB0K"));
        // Without udev: the partition's disk in sysfs.
        QVERIFY(write_file(r + QStringLiteral("sys/devices/pci/nvme0n1/device/serial"), "  NVME-42  \n"));
        QVERIFY(QDir().mkpath(r + QStringLiteral("sys/devices/pci/nvme0n1/nvme0n1p2")));
        QVERIFY(QDir().mkpath(r + QStringLiteral("sys/dev/block")));
        // Without a udev record, sys/dev/block/259:2 links to the partition. Its parent disk's
        // device/serial is read and trimmed, giving "NVME-42". A device with neither source gives
        // an empty string.
        QVERIFY(QFile::link(QStringLiteral("../../devices/pci/nvme0n1/nvme0n1p2"), r + QStringLiteral("sys/dev/block/259:2")));
        QCOMPARE(LinuxMachineIds(r).block_device_serial(259, 2), QStringLiteral("NVME-42"));
        QCOMPARE(LinuxMachineIds(r).block_device_serial(7, 7), QString());
        // The real machine answers something (a serial or the empty marker).
        QVERIFY(!LinuxMachineIds().disk_serial(QDir::tempPath()).isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
