// The dk-release tool as the operator runs it: keys, signing, checking; and
// what it signs is what the client accepts.
#include "core/upgrade/version_statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dk;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Starts dk-release from the directory that holds the test binary. It waits up to 5 s for the
// start and 30 s for the finish, then returns the exit code and both output streams decoded as
// UTF-8. A non-empty folder sets the working directory; an empty one keeps the test's own.
Run dk_release(const QStringList &args, const QString &folder = QString())
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dk-release"), args);
    // On a failed start the default Run comes back, with code -1 and empty texts, so a program
    // that never started matches no expected exit code of 0, 1 or 2.
    if (!p.waitForStarted(5000))
        return {};
    // The result of this wait is not checked, so a run that times out is judged by whatever exit
    // code and output it has at that point.
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Returns the permission bits, the low 12 bits of st_mode (for example 0600). A failed stat gives
// 0, so a missing file never matches an expected mode.
unsigned mode_of(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file
// compares as empty.
QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// All slots share one temporary directory. initTestCase fills it with the program to sign and
// three key pairs, and every later slot reads those files, so they rely on initTestCase having run
// first.
class TestDkRelease : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    // Joins a file name onto the shared temporary directory.
    QString path(const QString &name) const { return dir_.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QFile program(path(QStringLiteral("dk-roulette")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // Writes 100000 bytes of 'p' as the program to sign; the sign report later has to state
        // exactly this size.
        program.write(QByteArray(100'000, 'p'));
        program.close();
        // keygen --out NAME writes NAME.public and NAME.secret. op and new appear in verify lists,
        // while stranger only ever signs, so its signature is never trusted.
        QCOMPARE(dk_release({QStringLiteral("keygen"), QStringLiteral("--out"), path(QStringLiteral("op"))}).code, 0);
        QCOMPARE(dk_release({QStringLiteral("keygen"), QStringLiteral("--out"), path(QStringLiteral("new"))}).code, 0);
        QCOMPARE(dk_release({QStringLiteral("keygen"), QStringLiteral("--out"), path(QStringLiteral("stranger"))}).code, 0);
    }

    void help_and_version()
    {
        const Run help = dk_release({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(QStringLiteral("dk-release sign --key NAME.secret")));
        const Run version = dk_release({QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.contains(QStringLiteral("dk-release 2.48")));
        // Exit code 2 stands for a usage error: no arguments at all, or an option the command does
        // not know.
        QCOMPARE(dk_release({}).code, 2);
        QCOMPARE(dk_release({QStringLiteral("sign"), QStringLiteral("--bogus"), QStringLiteral("x")}).code, 2);
    }

    void keygen_writes_a_private_secret_and_never_overwrites()
    {
        // The secret written by keygen must be readable and writable by its owner only.
        QCOMPARE(mode_of(path(QStringLiteral("op.secret"))), 0600u);
        // The public half must parse back as a key once surrounding whitespace is trimmed.
        const auto key = parse_public_key(QString::fromLatin1(read_file(path(QStringLiteral("op.public"))).trimmed()));
        QVERIFY(key);
        const QByteArray secret = read_file(path(QStringLiteral("op.secret")));
        // A second keygen onto an existing name must fail, and the secret must stay byte for byte
        // as it was.
        const Run again = dk_release({QStringLiteral("keygen"), QStringLiteral("--out"), path(QStringLiteral("op"))});
        QVERIFY(again.code != 0);
        QVERIFY(again.err.contains(QStringLiteral("never overwritten")));
        QCOMPARE(read_file(path(QStringLiteral("op.secret"))), secret);
    }

    void sign_and_verify_data()
    {
        // Each row gives the keys to sign with, a comma-separated list of keys to verify against,
        // whether verify is handed the signed program, the expected exit code and a text the
        // output must contain.
        QTest::addColumn<QStringList>("sign_keys");
        QTest::addColumn<QString>("verify_keys");
        QTest::addColumn<bool>("program_matches");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("good") << QStringList{"op"} << "op" << true << 0 << "good";
        // A statement signed with both op and new is accepted by a verifier that trusts only new.
        QTest::newRow("two keys, either verifies") << QStringList{"op", "new"} << "new" << true << 0 << "good";
        QTest::newRow("a key list") << QStringList{"new"} << "op,new" << true << 0 << "good";
        // Exit code 1 stands for a statement that was read but rejected.
        QTest::newRow("unknown key") << QStringList{"stranger"} << "op" << true << 1 << "signed by no key";
        QTest::newRow("another program") << QStringList{"op"} << "op" << false << 1 << "does not match the statement";
    }
    void sign_and_verify()
    {
        QFETCH(QStringList, sign_keys);
        QFETCH(QString, verify_keys);
        QFETCH(bool, program_matches);
        QFETCH(int, code);
        QFETCH(QString, said);
        // Version 249 must come back in the report as 2.49 (249). Two --url values are given, a
        // bare relative name and an absolute mirror. The expiry is set to 7 days.
        QStringList args{QStringLiteral("sign"),          QStringLiteral("--program"), path(QStringLiteral("dk-roulette")),
                         QStringLiteral("--version"),     QStringLiteral("249"),       QStringLiteral("--url"),
                         QStringLiteral("dk-roulette"),   QStringLiteral("--url"),     QStringLiteral("https://mirror.example/dk"),
                         QStringLiteral("--page"),        QStringLiteral("https://orvanta.example/download"),
                         QStringLiteral("--expires-days"), QStringLiteral("7"),        QStringLiteral("--out"),
                         path(QStringLiteral("version.json"))};
        // Each signing key is passed with its own --key option.
        for (const QString &k : sign_keys)
            args << QStringLiteral("--key") << path(k + QStringLiteral(".secret"));
        const Run signed_ = dk_release(args);
        QVERIFY2(signed_.code == 0, qPrintable(signed_.err));
        QVERIFY(signed_.out.contains(QStringLiteral("Version: 2.49 (249), 100000 bytes")));

        QStringList publics;
        for (const QString &k : verify_keys.split(u','))
            publics << path(k + QStringLiteral(".public"));
        // A second file of the same length but different content, so the "another program" row
        // differs from the signed program in content only.
        QFile other(path(QStringLiteral("other")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(100'000, 'q'));
        other.close();
        // The statement file is a positional argument after --public. --program makes verify
        // compare that file with what the statement records.
        const Run verified =
            dk_release({QStringLiteral("verify"), QStringLiteral("--public"), publics.join(u','),
                        path(QStringLiteral("version.json")), QStringLiteral("--program"),
                        path(program_matches ? QStringLiteral("dk-roulette") : QStringLiteral("other"))});
        QCOMPARE(verified.code, code);
        QVERIFY2((verified.out + verified.err).contains(said), qPrintable(verified.out + verified.err));
        if (code == 0) {
            QVERIFY(verified.out.contains(QStringLiteral("expires: ")));
            // A 7-day expiry may print as 6 days once part of a day has passed between signing and
            // verifying, so both are accepted.
            QVERIFY(verified.out.contains(QStringLiteral("(in 6 days)")) || verified.out.contains(QStringLiteral("(in 7 days)")));
            QVERIFY(verified.out.contains(QStringLiteral("url: https://mirror.example/dk")));
        }
    }

    // The tool and the client read the same format: the client accepts what
    // was signed with a key it carries, relative address resolved.
    void the_client_accepts_what_the_tool_signs()
    {
        // No --expires-days is given here, and the check below expects an expiry more than 29 days
        // away. The url is relative: a path only.
        const Run signed_ = dk_release({QStringLiteral("sign"), QStringLiteral("--key"), path(QStringLiteral("op.secret")),
                                        QStringLiteral("--program"), path(QStringLiteral("dk-roulette")),
                                        QStringLiteral("--version"), QStringLiteral("300"), QStringLiteral("--url"),
                                        QStringLiteral("/download/dk-roulette"), QStringLiteral("--out"),
                                        path(QStringLiteral("v300.json"))});
        QVERIFY2(signed_.code == 0, qPrintable(signed_.err));
        StatementPolicy policy;
        // Dereferences without a check; keygen_writes_a_private_secret_and_never_overwrites
        // already requires op.public to parse.
        policy.trusted_keys = {*parse_public_key(QString::fromLatin1(read_file(path(QStringLiteral("op.public"))).trimmed()))};
        // Version 300 signed against own_version 248 must give the Newer outcome, with
        // version_text 3.00.
        policy.own_version = 248;
        policy.now = QDateTime::currentDateTimeUtc();
        // The statement is checked as if it had been fetched from this address. Its relative url
        // is resolved against it, keeping scheme, host and port and taking the signed path.
        const StatementCheck check = check_statement(read_file(path(QStringLiteral("v300.json"))),
                                                     QUrl(QStringLiteral("http://h.example:1104/version.json")), policy);
        QCOMPARE(check.outcome, StatementCheck::Outcome::Newer);
        QCOMPARE(check.statement.version_text, QStringLiteral("3.00"));
        QCOMPARE(check.statement.size, 100'000);
        QCOMPARE(check.statement.urls.value(0).toString(), QStringLiteral("http://h.example:1104/download/dk-roulette"));
        QVERIFY(check.statement.expires > policy.now.addDays(29));
    }

    void sign_refuses_a_secret_others_can_read()
    {
        // A copy of the real secret, chmod'ed to 0644 so group and others can read it.
        QFile::copy(path(QStringLiteral("op.secret")), path(QStringLiteral("open.secret")));
        QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("open.secret"))).constData(), 0644) == 0);
        const Run r = dk_release({QStringLiteral("sign"), QStringLiteral("--key"), path(QStringLiteral("open.secret")),
                                  QStringLiteral("--program"), path(QStringLiteral("dk-roulette")),
                                  QStringLiteral("--version"), QStringLiteral("249"), QStringLiteral("--url"),
                                  QStringLiteral("dk-roulette"), QStringLiteral("--out"), path(QStringLiteral("x.json"))});
        QVERIFY(r.code != 0);
        QVERIFY(r.err.contains(QStringLiteral("may be read by others")));
        // The refusal happens before any output file is written.
        QVERIFY(!QFile::exists(path(QStringLiteral("x.json"))));
    }

    void verify_says_why_data()
    {
        // Each row gives the bytes written to bad.json and the reason verify must print on stderr.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("said");
        QTest::newRow("not json") << QByteArray("hello") << "not a signed version statement";
        // A well-formed envelope built from an empty object and an empty second argument must be
        // reported as not signed.
        QTest::newRow("unsigned") << envelope_bytes("{}", {}) << "not signed";
    }
    void verify_says_why()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, said);
        QFile f(path(QStringLiteral("bad.json")));
        // Truncate keeps a shorter row from leaving bytes of a longer, earlier row in the file.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        const Run r = dk_release({QStringLiteral("verify"), QStringLiteral("--public"), path(QStringLiteral("op.public")),
                                  path(QStringLiteral("bad.json"))});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestDkRelease)
#include "test_dk_release.moc"
