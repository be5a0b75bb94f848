// The upgrader against a site on a loopback port: reading the signed
// statement, the download into a portable copy, and every way the download
// can go wrong leaving the program as it was and nothing that could run.

#include "core/upgrade/program_copy.h"
#include "core/upgrade/upgrader.h"
#include "upgrade_site.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace dk;

namespace {

// The bytes the portable copy starts with. After any failed download the program must still read
// back as exactly this, and after a good one the backup must.
const QByteArray kOldProgram = "the old program";

// The program is the decimal numbers 0 to 39999, each followed by a space. That is 188890 digits
// plus 40000 spaces, so 228890 bytes. The byte counts in the failure messages of downloads_data
// depend on this exact size.
QByteArray new_program()
{
    // Big enough to arrive in several pieces.
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += QByteArray::number(i) + ' ';
    return bytes;
}

// Truncates any earlier contents. It returns true only when the file opened and every byte was
// written, so QVERIFY can guard the test's own setup.
bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A missing file reads as the text "(missing)" rather than as empty bytes, so a comparison fails
// with a readable value.
QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Masks with 07777 so the special bits are checked as well as rwx. It returns 0 when stat fails,
// so a vanished file can never pass as 0600.
unsigned mode_of(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A portable copy of the old program in a folder of its own, a site and its
// operator.
struct Copy {
    // The player's data folder lies beside the copy, or on another file
    // system when one is given.
    explicit Copy(const QString &data_parent = QString())
        : data_dir(data_parent.isEmpty() ? QDir::tempPath() + QStringLiteral("/dk-data-XXXXXX")
                                         : data_parent + QStringLiteral("/dk-data-XXXXXX"))
    {
        // The program gets a folder to itself, so folder() lists only what the upgrade left beside
        // it.
        QDir(dir.path()).mkdir(QStringLiteral("copy"));
        write_file(program(), kOldProgram);
        // Owner read, write and execute: the copy belongs to the player and can be overwritten in
        // place.
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Trusts the keys op signs with, so statements made by op are accepted and all others are
        // refused.
        upgrader.set_trusted_keys(op.trusted());
        upgrader.set_package_lists(dir.path()); // no package lists this copy
        // Partial downloads land in the data folder. Every test later checks that this folder ends
        // empty.
        upgrader.set_download_folder(data_dir.path());
        // Gives the upgrader a 3000 ms timeout, well below the 10000 ms the download tests wait
        // for an outcome.
        upgrader.set_timeout_ms(3000);
    }
    QString program() const { return dir.filePath(QStringLiteral("copy/dk-roulette")); }
    QStringList folder() const
    {
        // Hidden files are listed too, so a dot-named staged or partial leftover beside the
        // program would make the comparisons fail.
        return QDir(dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Lists hidden files as well, so a leftover ".dk-roulette.*.part" in the data folder is seen.
    QStringList data() const { return QDir(data_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // QTemporaryDir replaces the XXXXXX with unique characters and removes the folder when the
    // Copy is destroyed.
    QTemporaryDir data_dir;

    // Declared before upgrader, so it already exists when upgrader's initializer calls program().
    QTemporaryDir dir;
    test::UpgradeSite site;
    // Makes the signed statements and envelopes for these tests. Its keys are the ones passed to
    // set_trusted_keys.
    test::TestOperator op;
    // This copy's own version is 248. A statement for 249 is offered as newer, and one for 248 is
    // up to date. Declared last, so it is destroyed before the folders it points into are removed.
    Upgrader upgrader{program(), 248};
};

} // namespace

class TestUpgrader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers VersionStatement as a metatype so QSignalSpy can record it when a signal passes it
    // as an argument.
    void initTestCase() { qRegisterMetaType<VersionStatement>(); }

    // Each row gives what the site serves, the name of the one signal expected, and a piece of the
    // text that signal must carry.
    void the_statement_is_read_and_checked_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("said");
        QTest::newRow("newer") << "newer" << "offered" << "";
        QTest::newRow("this version") << "current" << "up_to_date" << "";
        QTest::newRow("unsigned") << "unsigned" << "refused" << "is refused: it is not signed";
        QTest::newRow("over 64 KiB") << "huge" << "refused" << "larger than 65536 bytes";
        // The second field of the page is false here, so the oversized body comes with no length
        // to refuse up front. The limit has to be caught while the bytes are read.
        QTest::newRow("over 64 KiB, no length") << "huge unannounced" << "refused" << "larger than 65536 bytes";
        QTest::newRow("missing") << "missing" << "failed" << "no version statement from";
    }
    void the_statement_is_read_and_checked()
    {
        QFETCH(QString, served);
        QFETCH(QString, signal);
        QFETCH(QString, said);
        Copy c;
        // Only the "current" row uses the copy's own version, 248. Every other row is for 249.
        const VersionStatement s =
            c.op.statement(new_program(), served == u"current" ? 248 : 249, {c.site.url(u"/dk-roulette")});
        QByteArray body = c.op.envelope(s);
        if (served == u"unsigned")
            body = envelope_bytes(statement_bytes(s), {});
        if (served.startsWith(u"huge"))
            body = QByteArray(kMaxEnvelopeBytes * 4, ' ') + body;
        if (served != u"missing")
            c.site.put(QStringLiteral("/version.json"), test::UpgradeSite::Page{body, served != u"huge unannounced"});
        QSignalSpy offered(&c.upgrader, &Upgrader::offered);
        QSignalSpy current(&c.upgrader, &Upgrader::up_to_date);
        QSignalSpy refused(&c.upgrader, &Upgrader::refused);
        QSignalSpy failed(&c.upgrader, &Upgrader::failed);
        QSignalSpy accepted(&c.upgrader, &Upgrader::accepted);
        c.upgrader.check(QUrl(c.site.url(u"/version.json")));
        // QTRY_COMPARE keeps the event loop running until exactly one of the four outcomes has
        // been emitted.
        QTRY_COMPARE(offered.size() + current.size() + refused.size() + failed.size(), 1);
        QTest::qWait(20);
        // A second look after 20 ms more catches a late second outcome for the same check.
        QCOMPARE(offered.size() + current.size() + refused.size() + failed.size(), 1); // said once
        const QMap<QString, QSignalSpy *> spies{
            {"offered", &offered}, {"up_to_date", &current}, {"refused", &refused}, {"failed", &failed}};
        QCOMPARE(spies.value(signal)->size(), 1);
        if (!said.isEmpty())
            QVERIFY2(spies.value(signal)->at(0).at(0).toString().contains(said),
                     qPrintable(spies.value(signal)->at(0).at(0).toString()));
        // accepted fires only when a statement was signed and valid, that is, when it was offered
        // or up to date. Refused and failed checks never record one.
        QCOMPARE(accepted.size(), signal == u"offered" || signal == u"up_to_date" ? 1 : 0);
        if (!accepted.isEmpty())
            QCOMPARE(c.upgrader.newest_issued(), s.issued);
        QVERIFY(!c.upgrader.busy());
    }

    void without_a_key_nothing_is_asked()
    {
        Copy c;
        c.upgrader.set_trusted_keys({});
        QSignalSpy refused(&c.upgrader, &Upgrader::refused);
        c.upgrader.check(QUrl(c.site.url(u"/version.json")));
        // Compared without QTRY: with no trusted key the refusal is already emitted before check()
        // returns.
        QCOMPARE(refused.size(), 1);
        QTest::qWait(20);
        // No request reaches the site even after waiting. Without a key the upgrader does not
        // fetch the statement at all.
        QCOMPARE(c.site.requests(QStringLiteral("/version.json")), 0);
    }

    void an_expired_statement_by_the_injected_clock()
    {
        Copy c;
        const VersionStatement s = c.op.statement(new_program(), 249, {c.site.url(u"/dk-roulette")});
        c.site.put(QStringLiteral("/version.json"), c.op.envelope(s));
        // The clock is set one second past the statement's expiry. Everything else about the
        // statement is valid, so the refusal can only come from the injected time.
        c.upgrader.set_clock([s] { return s.expires.addSecs(1); });
        QSignalSpy refused(&c.upgrader, &Upgrader::refused);
        c.upgrader.check(QUrl(c.site.url(u"/version.json")));
        QTRY_COMPARE(refused.size(), 1);
        QVERIFY(refused.at(0).at(0).toString().contains(QStringLiteral("expired")));
    }

    void downloads_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("said"); // empty: replaced
        QTest::newRow("whole") << "whole" << "";
        QTest::newRow("the first address fails, the second serves") << "second address" << "";
        // 228890 - 1000 = 227890: the site sends 1000 bytes fewer than the statement signs.
        QTest::newRow("size mismatch: shorter") << "short" << "ended after 227890 of 228890 bytes";
        // One byte is changed and the size is kept, so only the digest can tell.
        QTest::newRow("digest mismatch") << "damaged" << "SHA-256 digest differs";
        // 228890 + 1000 = 229890 is announced up front, and the download is refused on the
        // announced length.
        QTest::newRow("oversize, announced") << "oversize announced" << "announces 229890 bytes, more than the signed 228890";
        // The same extra bytes come without a length, so the overrun has to be noticed as the
        // bytes arrive.
        QTest::newRow("oversize, streamed") << "oversize streamed" << "sends more than the signed 228890 bytes";
        // Cut off mid-body, the transfer either fails or ends short: which of
        // the two Qt sees depends on when the close is read.
        QTest::newRow("interrupted") << "interrupted" << "the download (stopped|ended after 114445 of 228890 bytes)";
        // Nothing is put at the address, so the request itself fails.
        QTest::newRow("not there") << "missing" << "the download stopped";
    }
    void downloads()
    {
        QFETCH(QString, served);
        QFETCH(QString, said);
        Copy c;
        // Precondition of every row: a Copy counts as portable and so may replace itself.
        QVERIFY(c.upgrader.can_replace());
        const QByteArray program = new_program();
        QStringList urls{c.site.url(u"/dk-roulette")};
        if (served == u"second address")
            urls.prepend(c.site.url(u"/gone"));
        // The statement signs the size and digest of the true program. Each corruption below
        // breaks one of them.
        const VersionStatement offer = c.op.statement(program, 249, urls);
        test::UpgradeSite::Page page{program};
        if (served == u"short")
            page.body.chop(1000);
        else if (served == u"damaged")
            page.body[100] = '#';
        else if (served == u"oversize announced")
            page.body += QByteArray(1000, 'x');
        else if (served == u"oversize streamed")
            page = {program + QByteArray(1000, 'x'), false};
        else if (served == u"interrupted")
            page.cut_after = program.size() / 2;
        if (served != u"missing")
            c.site.put(QStringLiteral("/dk-roulette"), page);
        QSignalSpy replaced(&c.upgrader, &Upgrader::replaced);
        QSignalSpy failed(&c.upgrader, &Upgrader::failed);
        c.upgrader.download(offer);
        // Waits up to 10000 ms, longer than the upgrader's own 3000 ms timeout.
        QTRY_COMPARE_WITH_TIMEOUT(replaced.size() + failed.size(), 1, 10000);
        QTest::qWait(20);
        QCOMPARE(replaced.size() + failed.size(), 1);
        QVERIFY(!c.upgrader.busy());
        if (said.isEmpty()) {
            // On success the new bytes are in place, the old bytes sit in the backup, and the
            // program is still executable. The folder holds only the program and its ".bak", and
            // nothing is left in the data folder.
            QCOMPARE(replaced.size(), 1);
            QCOMPARE(read_file(c.program()), program);
            QCOMPARE(read_file(c.upgrader.backup_file()), kOldProgram);
            QVERIFY(QFileInfo(c.program()).isExecutable());
            QCOMPARE(c.folder(), (QStringList{"dk-roulette", "dk-roulette.bak"}));
            QCOMPARE(c.data(), QStringList());
            return;
        }
        // The expected text is a regular expression, so the interrupted row can accept either of
        // its two messages.
        QVERIFY2(failed.at(0).at(0).toString().contains(QRegularExpression(said)), qPrintable(failed.at(0).at(0).toString()));
        // Any failure leaves the old program untouched.
        QCOMPARE(read_file(c.program()), kOldProgram);
        QCOMPARE(c.folder(), QStringList{"dk-roulette"}); // no partial file, no backup
        QCOMPARE(c.data(), QStringList());
    }

    // A data folder on another file system: the checked download is copied
    // beside the program and checked again before the one rename.
    void a_download_crosses_file_systems()
    {
        // rename() cannot move a file between file systems, so the test is only meaningful when
        // /dev/shm and the temporary folder report different st_dev values.
        struct stat shm {}, tmp {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(QDir::tempPath()).constData(), &tmp) != 0 ||
            shm.st_dev == tmp.st_dev)
            QSKIP("no second file system here (/dev/shm is on the temporary folder's)");
        Copy c(QStringLiteral("/dev/shm"));
        // Creating the folder under /dev/shm can fail, and the rest of the test needs it.
        QVERIFY(c.data_dir.isValid());
        const QByteArray program = new_program();
        c.site.put(QStringLiteral("/dk-roulette"), program);
        QSignalSpy replaced(&c.upgrader, &Upgrader::replaced);
        c.upgrader.download(c.op.statement(program, 249, {c.site.url(u"/dk-roulette")}));
        QTRY_COMPARE_WITH_TIMEOUT(replaced.size(), 1, 10000);
        QCOMPARE(read_file(c.program()), program);
        QVERIFY(QFileInfo(c.program()).isExecutable());
        // The staged copy beside the program has been renamed into place, so only the program and
        // its backup remain.
        QCOMPARE(c.folder(), (QStringList{"dk-roulette", "dk-roulette.bak"}));
        QCOMPARE(c.data(), QStringList());
    }

    // While the bytes arrive they lie in a private file that cannot run; a
    // download cut off removes it.
    void an_interrupted_download_leaves_nothing_that_could_run()
    {
        Copy c;
        const QByteArray program = new_program();
        test::UpgradeSite::Page page{program};
        page.cut_after = program.size() / 2;
        // With stall, the site stops at the cut and holds the connection open, so the download
        // stays half done until drop_all.
        page.stall = true;
        c.site.put(QStringLiteral("/dk-roulette"), page);
        QSignalSpy progress(&c.upgrader, &Upgrader::progress);
        QSignalSpy failed(&c.upgrader, &Upgrader::failed);
        c.upgrader.download(c.op.statement(program, 249, {c.site.url(u"/dk-roulette")}));
        // Waits until progress reports exactly 114445 bytes, the half the site sends before it
        // stalls.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toLongLong() == program.size() / 2);
        // The bytes lie in the player's data folder, never beside the
        // program. Linux gives the partial file no name at all until it is
        // renamed into place; elsewhere it is a hidden file of the
        // player's alone.
        QCOMPARE(c.folder(), QStringList{"dk-roulette"});
        // Where the partial file has no name this loop runs zero times. Any named file must carry
        // the hidden ".dk-roulette.*.part" form.
        for (const QString &name : c.data()) {
            QVERIFY2(name.startsWith(QStringLiteral(".dk-roulette.")) && name.endsWith(QStringLiteral(".part")),
                     qPrintable(name));
            // Mode 0600: only the owner can read or write the partial bytes, and no one can run
            // them.
            QCOMPARE(mode_of(c.data_dir.filePath(name)), 0600u);
        }
        QCOMPARE(read_file(c.program()), kOldProgram);
        // Closing every connection ends the stalled transfer, which must then end in failed and
        // remove the partial file.
        c.site.drop_all();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(c.folder(), QStringList{"dk-roulette"});
        QCOMPARE(c.data(), QStringList());
        QCOMPARE(read_file(c.program()), kOldProgram);
    }

    // Leftovers of an earlier run that was killed: a ".part" in the data folder and a ".staged"
    // beside the program. A later successful download removes both.
    void a_leftover_of_a_killed_download_is_removed()
    {
        Copy c;
        const QString leftover = c.data_dir.filePath(QStringLiteral(".dk-roulette.AbC123.part"));
        QVERIFY(write_file(leftover, "half a program"));
        const QString staged = c.dir.filePath(QStringLiteral("copy/.dk-roulette.XyZ789.staged"));
        QVERIFY(write_file(staged, "a copy cut short"));
        const QByteArray program = new_program();
        c.site.put(QStringLiteral("/dk-roulette"), program);
        QSignalSpy replaced(&c.upgrader, &Upgrader::replaced);
        c.upgrader.download(c.op.statement(program, 249, {c.site.url(u"/dk-roulette")}));
        QTRY_COMPARE(replaced.size(), 1);
        // The planted ".staged" file is gone, and the backup is the only addition.
        QCOMPARE(c.folder(), (QStringList{"dk-roulette", "dk-roulette.bak"}));
        QCOMPARE(c.data(), QStringList());
    }

    void only_a_portable_copy_replaces_itself_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("kind");
        QTest::newRow("a folder of the player's") << "own" << int(CopyKind::Portable);
        QTest::newRow("under /usr") << "usr" << int(CopyKind::Installed);
        // The link lies in the player's own folder, but it points at a file under /usr and is
        // classed by its target.
        QTest::newRow("a link to a program under /usr") << "link" << int(CopyKind::Installed);
        QTest::newRow("listed by the package manager") << "packaged" << int(CopyKind::Packaged);
        QTest::newRow("a folder of someone else's") << "foreign" << int(CopyKind::Installed);
        // A program that does not exist is classed as Installed, so it is never replaced.
        QTest::newRow("no such file") << "missing" << int(CopyKind::Installed);
    }
    void only_a_portable_copy_replaces_itself()
    {
        QFETCH(QString, where);
        QFETCH(int, kind);
        QTemporaryDir dir;
        // The package lists folder starts empty. Only the "packaged" row writes a list into it.
        const QString lists = dir.filePath(QStringLiteral("dpkg-info"));
        QVERIFY(QDir().mkpath(lists));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        QString program = dir.filePath(QStringLiteral("bin/dk-roulette"));
        QVERIFY(write_file(program, kOldProgram));
        if (where == u"usr") {
            program = QStringLiteral("/usr/bin/env");
        } else if (where == u"link") {
            QVERIFY(QFile::link(QStringLiteral("/usr/bin/env"), dir.filePath(QStringLiteral("bin/linked"))));
            program = dir.filePath(QStringLiteral("bin/linked"));
        } else if (where == u"packaged") {
            QVERIFY(write_file(lists + QStringLiteral("/dk-roulette.list"),
                               "/.\n/usr\n" + QFile::encodeName(QFileInfo(program).canonicalFilePath()) + "\n"));
        } else if (where == u"foreign") {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            // Hands the bin folder to another user and group, so the program no longer lies in a
            // folder of the player's.
            QVERIFY(::chown(QFile::encodeName(dir.filePath(QStringLiteral("bin"))).constData(), 65534, 65534) == 0);
        } else if (where == u"missing") {
            program = dir.filePath(QStringLiteral("bin/none"));
        }
        // Classifies the program directly, then checks that can_replace agrees: it is true exactly
        // for Portable.
        QCOMPARE(int(program_copy_kind(program, lists)), kind);
        Upgrader upgrader(program);
        upgrader.set_package_lists(lists);
        QCOMPARE(upgrader.can_replace(), kind == int(CopyKind::Portable));
    }
};

// Runs the tests under a QCoreApplication, whose event loop the network tests need, with no GUI.
QTEST_GUILESS_MAIN(TestUpgrader)
#include "test_upgrader.moc"
