// The dk-server program as an operator runs it: the files it leaves and who
// may read them, where the administrator's password goes, and how its ports
// live through running out of file descriptors and through hostile web
// clients.

#include "server_harness.h"
#include "site_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// dk-server in a child process, optionally with a low open-file limit.
class Program {
public:
    explicit Program(const QStringList &arguments, rlim_t open_files = 0)
    {
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/dk-server"));
        // Port 0 lets the system pick free ports; the real game and web ports are read back from
        // the output once startup is logged.
        process_.setArguments(QStringList{"--listen", "127.0.0.1:0", "--hash-cost", "minimal"} + arguments);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // An open_files of 0, the default, leaves the inherited descriptor limit untouched and
        // skips the sanitizer setup below.
        if (open_files > 0) {
            // Out of descriptors, UndefinedBehaviorSanitizer cannot open the
            // pipe it probes memory with, and takes every virtual call for one
            // on a broken object. Its type checks say nothing true then.
            if (suppressions_.open()) {
                suppressions_.write("vptr:*\nvptr_check:*\n");
                suppressions_.close();
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                QString ubsan = environment.value(QStringLiteral("UBSAN_OPTIONS"));
                // Existing sanitizer options are kept and the suppressions are appended with a
                // colon, so "halt_on_error=1" becomes "halt_on_error=1:suppressions=<temporary
                // file>".
                ubsan += (ubsan.isEmpty() ? "" : ":") + QStringLiteral("suppressions=") + suppressions_.fileName();
                environment.insert(QStringLiteral("UBSAN_OPTIONS"), ubsan);
                process_.setProcessEnvironment(environment);
            }
            // The modifier runs in the child between fork and exec, so only dk-server gets the
            // limit; soft and hard limits are equal, so the program cannot raise its own limit
            // again.
            process_.setChildProcessModifier([open_files] {
                const rlimit limit{open_files, open_files};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
        process_.start();
        // started stays false if the line does not appear within 20 s or the process exits first,
        // and every test checks it before using the ports.
        started = wait_for(QStringLiteral("referral code for new players"), 20000);
        const auto port = [this](const char *pattern) {
            return quint16(QRegularExpression(QString::fromLatin1(pattern)).match(output()).captured(1).toUInt());
        };
        game_port = port("listening on [^:]+:(\\d+)");
        web_port = port("web site on https?://[^/]+:(\\d+)/");
    }
    ~Program()
    {
        // terminate asks politely, which on Unix is SIGTERM; kill follows only if the program is
        // still running after 5 s.
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    // Everything the program wrote so far, standard output and log alike.
    QString output()
    {
        // readAll consumes what it returns, so everything is kept in output_; each call returns
        // all output since start, not just the new part.
        output_ += process_.readAll();
        return QString::fromUtf8(output_);
    }
    bool wait_for(const QString &text, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        // The whole accumulated output is searched, so text printed before this call also counts.
        // The loop polls in 50 ms steps and gives up early if the process has exited.
        while (!output().contains(text)) {
            if (waited.elapsed() > ms || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(50);
        }
        return true;
    }
    // CPU time the program has used, in clock ticks.
    qint64 cpu_ticks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        // The text after ')' starts with a space and then the state, so index 0 is empty and index
        // i holds /proc field i+2. Index 12 is field 14 (utime) and index 13 is field 15 (stime).
        const QList<QByteArray> f = stat.readAll().split(')').value(1).split(' ');
        return f.value(12).toLongLong() + f.value(13).toLongLong(); // utime, stime
    }
    // The most memory it has held, in KiB.
    qint64 peak_kib() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const auto m =
            QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+)")).match(QString::fromLatin1(status.readAll()));
        // VmHWM is the high-water mark, so a brief spike still counts. A missing line yields 0,
        // and an unreadable file yields -1.
        return m.captured(1).toLongLong();
    }

    bool started = false;
    quint16 game_port = 0;
    quint16 web_port = 0;

private:
    // The temporary file lives as long as the Program and is removed when it is destroyed, after
    // the destructor has stopped the process.
    QTemporaryFile suppressions_;
    QProcess process_;
    QByteArray output_;
};

int mode_of(const QString &path)
{
    struct stat info {};
    // The mask keeps the permission bits plus setuid, setgid and sticky, so a directory made with
    // 0700 compares equal to 0700; -1 means stat failed.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file yields an empty array, which callers then see as an empty
    // password.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The login code the administrator gets with this serial number and password.
QString admin_login(quint16 port, const QString &serial, const QString &password)
{
    WireClient w;
    w.connect_to(QStringLiteral("127.0.0.1"), port);
    w.wait_connected();
    w.send(u"qz_user_login&", {serial, md5(password), "B-admin", "D-admin", "1"});
    // Field 1 of the login response is the result code; the test treats "0" as a successful login.
    return w.take(u"qz_user_login_responce").value(1);
}

} // namespace

class TestServerProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_fresh_server_keeps_its_files_to_itself()
    {
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("state"));
        // The state subdirectory is not created here, so its 0700 mode is whatever the server
        // chose when it created it.
        Program server({"--db", state + "/dk-server.sqlite"});
        QVERIFY2(server.started, qPrintable(server.output()));
        QCOMPARE(mode_of(state), 0700);
        const QStringList files = QDir(state).entryList(QDir::Files);
        QVERIFY2(files.contains("dk-server.sqlite") && files.contains("dk-server.sqlite-wal") &&
                     files.contains("admin-password"),
                 qPrintable(files.join(u' ')));
        // Every file in the directory is checked, including SQLite's WAL file, not just the three
        // named above.
        for (const QString &file : files)
            QVERIFY2(mode_of(state + u'/' + file) == 0600, qPrintable(file));
    }

    void the_administrators_password_stays_out_of_the_log_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("made up by the server") << "made up";
        QTest::newRow("from a private file") << "file";
        QTest::newRow("on the command line") << "command line";
    }
    void the_administrators_password_stays_out_of_the_log()
    {
        QFETCH(QString, source);
        QTemporaryDir dir;
        QStringList arguments{"--db", dir.filePath(QStringLiteral("dk-server.sqlite"))};
        // This is where a password made up by the server is expected: next to the database.
        QString file = dir.filePath(QStringLiteral("admin-password"));
        if (source == u"file") {
            file = dir.filePath(QStringLiteral("chosen"));
            QVERIFY(write_file(file, "chosen-secret-1\n", kOwnerOnly));
            arguments << "--admin-password-file" << file;
        } else if (source == u"command line") {
            arguments << "--admin-password"
                      << "typed-secret-2";
        }
        Program server(arguments);
        QVERIFY2(server.started && server.wait_for(QStringLiteral("dk-server: administrator"), 5000),
                 qPrintable(server.output()));
        const QString output = server.output();
        // The serial must be exactly 16 non-space characters; MultilineOption makes ^ and $ match
        // at each line of the combined output.
        const auto m = QRegularExpression(QStringLiteral("^dk-server: administrator admin: serial number (\\S{16}), "
                                                         "password in (.+)$"),
                                          QRegularExpression::MultilineOption)
                           .match(output);
        QVERIFY2(m.hasMatch(), qPrintable(output));
        // The log names only the file holding the password, and for a file source it must be the
        // operator's own file.
        QCOMPARE(m.captured(2), file);
        QCOMPARE(mode_of(file), 0600);
        const QString password = QString::fromUtf8(read_all(file).trimmed());
        QVERIFY(!password.isEmpty());
        // The password read back from the file must not appear anywhere in the output, whatever
        // its source.
        QVERIFY2(!output.contains(password), qPrintable(output));
        // The warning must appear exactly when the password came on the command line, and never
        // otherwise.
        QCOMPARE(output.contains(QStringLiteral("warning: every user of this machine can read --admin-password")),
                 source == u"command line");
        // A login with the logged serial and the file's content proves the file holds the working
        // password.
        QCOMPARE(admin_login(server.game_port, m.captured(1), password), QStringLiteral("0"));
    }

    void the_ports_live_through_running_out_of_descriptors_data()
    {
        QTest::addColumn<bool>("web");
        QTest::newRow("game port") << false;
        QTest::newRow("web port") << true;
    }
    void the_ports_live_through_running_out_of_descriptors()
    {
        QFETCH(bool, web);
        QTemporaryDir dir;
        // The flood comes from one address: only the descriptors may run out.
        Program server({"--db", dir.filePath(QStringLiteral("dk-server.sqlite")), "--web", "127.0.0.1:0",
                        "--max-guests-per-address", "0", "--max-connections-per-address", "0",
                        "--web-max-per-address", "1000", "--web-max-connections", "1000"},
                       64);
        QVERIFY2(server.started, qPrintable(server.output()));
        const quint16 port = web ? server.web_port : server.game_port;

        // More connections than the program has descriptors.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        // 150 connections against a limit of 64 descriptors guarantee that accept fails.
        for (int i = 0; i < 150; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
        QVERIFY2(server.wait_for(QStringLiteral("cannot accept a connection"), 10000), qPrintable(server.output()));

        // Out of descriptors it rests: no core spinning, a line a second at most.
        const qint64 ticks = server.cpu_ticks();
        const qsizetype lines = server.output().count(QStringLiteral("cannot accept a connection"));
        QTest::qWait(1000);
        QVERIFY2(server.cpu_ticks() - ticks < 20, qPrintable(QString::number(server.cpu_ticks() - ticks)));
        // At most two new warnings fit one per second plus one at the edge of the window.
        QVERIFY(server.output().count(QStringLiteral("cannot accept a connection")) - lines <= 2);

        // When the flood ends, new clients are served again.
        flood.clear();
        if (web) {
            QTRY_COMPARE_WITH_TIMEOUT(fetch(QStringLiteral("http://127.0.0.1:%1/site.css").arg(port)).status, 200,
                                      10000);
        } else {
            int tries = 0;
            // Each try registers a fresh name, so a retry does not collide with an account that an
            // earlier, partly successful try already created.
            const auto a_newcomer_plays = [&] {
                const QString name = QStringLiteral("newcomer%1").arg(++tries);
                WireClient w;
                w.connect_to(QStringLiteral("127.0.0.1"), port);
                w.wait_connected();
                w.send(u"qz_update_register_my_account&",
                       {"register", "`", name, "0", "`", "0", md5(name), "`", "house", "B-" + name, "D-" + name});
                const QStringList f = w.take(u"qz_update_register_my_account_responce");
                // Field 1 is the registration result and field 2 is the serial number used to log
                // in below.
                if (f.value(1) != u"0")
                    return false;
                w.send(u"qz_user_login&", {f.value(2), md5(name), "B-" + name, "D-" + name, "1"});
                return w.take(u"qz_user_login_responce").value(1) == u"0";
            };
            QTRY_VERIFY_WITH_TIMEOUT(a_newcomer_plays(), 15000);
        }
    }

    void hostile_web_clients_leave_the_memory_alone()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer holds freed memory in quarantine: the bound is checked in the plain build");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer holds freed memory in quarantine: the bound is checked in the plain build");
#endif
#endif
        QTemporaryDir dir;
        Program server({"--db", dir.filePath(QStringLiteral("dk-server.sqlite")), "--web", "127.0.0.1:0",
                        "--web-max-per-address", "1000", "--web-max-connections", "1000"});
        QVERIFY2(server.started, qPrintable(server.output()));
        // A normal request first, so the baseline peak already covers ordinary serving.
        QCOMPARE(fetch(QStringLiteral("http://127.0.0.1:%1/help").arg(server.web_port)).status, 200);
        const qint64 before = server.peak_kib();

        // 40 megabyte addresses, 40 requests of 10,000 header fields, and 40
        // requests that stop half-way, all at once.
        QByteArray thousands = "GET /help HTTP/1.1\r\n";
        for (int i = 0; i < 10000; ++i)
            thousands += "A: b\r\n";
        // The path is 1 << 20 = 1,048,576 bytes long.
        const QByteArray megabyte = "GET /" + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\n\r\n";
        std::vector<std::unique_ptr<RawConnection>> clients;
        for (int i = 0; i < 120; ++i) {
            clients.push_back(std::make_unique<RawConnection>(server.web_port));
            // i % 3 == 0 sends the huge path (clients 0, 3, … 117), == 1 sends the headers plus a
            // blank line ending them, and == 2 sends a request that never finishes.
            clients.back()->send(i % 3 == 0 ? megabyte : i % 3 == 1 ? thousands + "\r\n" : QByteArray("GET /help HT"));
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                int answered = 0;
                for (const auto &c : clients)
                    answered += c->status() != 0;
                // Only the 80 complete requests can be answered; the 40 unfinished ones must still
                // have no status when the others do.
                return answered == 80;
            },
            20000));
        for (int i = 0; i < 120; i += 3)
            QCOMPARE(clients[std::size_t(i)]->status(), 414);
        const qint64 grown = server.peak_kib() - before;
        // The limit is 8 * 1024 KiB = 8 MiB, far below the 40 MiB that buffering every long path
        // at once would take.
        QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(grown)));
    }
};

QTEST_GUILESS_MAIN(TestServerProgram)
#include "test_server_program.moc"
