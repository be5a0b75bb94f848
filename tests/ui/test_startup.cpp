#include "client_harness.h"

#include "app/default_services.h"
#include "app/single_instance.h"
#include "core/session/local_files.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QSysInfo>
#include <QUuid>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace dk;

namespace {

bool write_file(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QCOMPARE(h.core().session.machine_id_bios.size(), bios_length);
        h.write_settings_serial(QStringLiteral("SN-1"));
        h.start();
        if (warnings.isEmpty()) {
            QTRY_VERIFY(h.windows().login->isVisible());
            QVERIFY(!h.core().terminated());
            return;
        }
        QTRY_VERIFY(h.core().terminated());
        QCOMPARE(h.desktop.texts(QStringLiteral("warn")), warnings);
        QVERIFY(!h.windows().login->isVisible());
    }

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
        QVERIFY(h.core().terminated());
        QTest::qWait(30);
        QVERIFY(!h.windows().login->isVisible());
    }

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
        const QString key = QStringLiteral("dk-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        SingleInstance first(key);
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &SingleInstance::raise_requested);
        SingleInstance second(key);
        QVERIFY(!second.acquire());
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

    void linux_identifiers_come_from_sysfs_and_udev()
    {
        QTemporaryDir root;
        const QString r = root.path() + u'/';
        LinuxMachineIds none(r);
        QCOMPARE(none.bios_serial(), QStringLiteral("`"));
        QVERIFY(write_file(r + QStringLiteral("sys/class/dmi/id/product_serial"), "To Be Filled By O.E.M.\n"));
        QVERIFY(write_file(r + QStringLiteral("sys/class/dmi/id/board_serial"), " PF2A&9 X^\n"));
        QCOMPARE(LinuxMachineIds(r).bios_serial(), QStringLiteral("PF2A9 X"));
        QVERIFY(write_file(r + QStringLiteral("run/udev/data/b8:1"), "S:disk/by-id/x\nE:ID_SERIAL=Samsung_SSD_S3Z\nE:ID_SERIAL_SHORT=S3Z9NB0K\n"));
        QCOMPARE(LinuxMachineIds(r).block_device_serial(8, 1), QStringLiteral("S3Z9NB0K"));
        // Without udev: the partition's disk in sysfs.
        QVERIFY(write_file(r + QStringLiteral("sys/devices/pci/nvme0n1/device/serial"), "  NVME-42  \n"));
        QVERIFY(QDir().mkpath(r + QStringLiteral("sys/devices/pci/nvme0n1/nvme0n1p2")));
        QVERIFY(QDir().mkpath(r + QStringLiteral("sys/dev/block")));
        QVERIFY(QFile::link(QStringLiteral("../../devices/pci/nvme0n1/nvme0n1p2"), r + QStringLiteral("sys/dev/block/259:2")));
        QCOMPARE(LinuxMachineIds(r).block_device_serial(259, 2), QStringLiteral("NVME-42"));
        QCOMPARE(LinuxMachineIds(r).block_device_serial(7, 7), QString());
        // The real machine answers something (a serial or the empty marker).
        QVERIFY(!LinuxMachineIds().disk_serial(QDir::tempPath()).isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
