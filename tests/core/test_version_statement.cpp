// The signed version statement: what the client accepts, and every way a
// statement is refused.

#include "core/upgrade/upgrade_keys.h"
#include "core/upgrade/version_info.h"
#include "core/upgrade/version_statement.h"
#include "upgrade_site.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>
#include <sys/stat.h>

using namespace dk;

namespace {

// The program the statements describe. Accepted checks must report its size and digest.
const QByteArray kProgram = "the new program";
// The address the envelope is taken to come from. Relative download addresses resolve against it.
const QUrl kBase(QStringLiteral("http://site.example:1104/version.json"));

QByteArray json(const QJsonObject &o)
{
    // Compact JSON, the form the re-signed statements and envelopes are built from.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject object_of(const QByteArray &bytes)
{
    // Bytes that are not a JSON object give an empty object.
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

class TestVersionStatement : public QObject {
    Q_OBJECT
private:
    // The only signer whose keys the policies trust.
    test::TestOperator op_;
    // A second key pair that is never trusted. It stands for signatures by a key this copy does
    // not know.
    test::TestOperator stranger_;
    // Taken once per test object, so the policy's now and the expired or replayed issue times are
    // all measured from the same instant.
    QDateTime now_ = QDateTime::currentDateTimeUtc();

    // Version 249 by default, one above the own_version 248 that statement_checks uses.
    VersionStatement good(int version = 249) const
    {
        return op_.statement(kProgram, version, {QStringLiteral("http://site.example:1104/download/dk-roulette")});
    }

    // The envelope of each case, as a site might serve it.
    QByteArray envelope_for(const QString &variant) const
    {
        VersionStatement s = good();
        QByteArray statement = statement_bytes(s);
        // Signs through sign_statement, the normal statement message, unlike bare_signature below.
        const auto sig = [&](const QByteArray &bytes, const KeyPair &k) {
            return StatementSignature{k.public_key, sign_statement(bytes, k.secret_key)};
        };
        // Changes one field of the signed statement and re-signs it with the trusted key. The
        // signature is valid, so any refusal comes from the field check.
        const auto with_field = [&](const QString &key, const QJsonValue &value) {
            QJsonObject o = object_of(statement);
            o.insert(key, value);
            return op_.envelope(json(o));
        };
        if (variant == u"good")
            return op_.envelope(statement);
        if (variant == u"current")
            return op_.envelope(good(248));
        if (variant == u"rollback")
            return op_.envelope(good(247));
        if (variant == u"bad signature") {
            // Keeps the envelope's signatures over the original statement but swaps in text where
            // "249" becomes "250". The signature then covers different bytes.
            QByteArray e = op_.envelope(statement);
            QJsonObject o = object_of(e);
            QByteArray other = statement;
            other.replace("249", "250");
            o.insert(QStringLiteral("statement"), QString::fromLatin1(other.toBase64()));
            return json(o);
        }
        if (variant == u"signed without the domain")
            return envelope_bytes(statement, {{op_.keys.public_key, bare_signature(statement, op_.keys.secret_key)}});
        if (variant == u"unknown key")
            return envelope_bytes(statement, {sig(statement, stranger_.keys)});
        // An unknown signature comes first and a trusted one second. The statement is still
        // accepted, so one unknown key does not sink a statement that a known key signed.
        if (variant == u"unknown and trusted")
            return envelope_bytes(statement, {sig(statement, stranger_.keys), sig(statement, op_.keys)});
        if (variant == u"unsigned")
            return envelope_bytes(statement, {});
        if (variant == u"no signatures field")
            return json(QJsonObject{{QStringLiteral("statement"), QString::fromLatin1(statement.toBase64())}});
        if (variant == u"signature entry out of shape") {
            QJsonObject o = object_of(op_.envelope(statement));
            // Replaces the signature list with a single entry whose key and signature the check
            // rejects as out of shape.
            o.insert(QStringLiteral("signatures"),
                     QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("AAAA")},
                                            {QStringLiteral("signature"), QStringLiteral("AAAA")}}});
            return json(o);
        }
        if (variant == u"too many signatures") {
            // kMaxSignatures + 1 copies of one valid trusted signature. The count alone is the
            // reason for refusal.
            QList<StatementSignature> many(kMaxSignatures + 1, sig(statement, op_.keys));
            return envelope_bytes(statement, many);
        }
        if (variant == u"not json")
            return "<html>version 2.49</html>";
        if (variant == u"the old unsigned file")
            return json(QJsonObject{{QStringLiteral("version"), 249},
                                    {QStringLiteral("url"), QStringLiteral("/download/dk-roulette")},
                                    {QStringLiteral("size"), kProgram.size()},
                                    {QStringLiteral("sha256"), QString::fromLatin1(s.sha256)}});
        if (variant == u"statement not base64")
            return json(QJsonObject{{QStringLiteral("statement"), QStringLiteral("{\"version\": 249}")},
                                    {QStringLiteral("signatures"), QJsonArray()}});
        if (variant == u"over 64 KiB") {
            QJsonObject o = object_of(op_.envelope(statement));
            // The padding alone is kMaxEnvelopeBytes characters, so the whole envelope is over the
            // limit.
            o.insert(QStringLiteral("padding"), QString(kMaxEnvelopeBytes, u'x'));
            return json(o);
        }
        if (variant == u"expired") {
            // Issued 31 days ago, expired one second before now_.
            s.issued = now_.addDays(-31);
            s.expires = now_.addSecs(-1);
            return op_.envelope(s);
        }
        if (variant == u"issued before the one accepted") {
            // Issued two days ago, earlier than the newest accepted issue time of one day ago that
            // statement_checks sets. The statement is a replay.
            s.issued = now_.addDays(-2);
            return op_.envelope(s);
        }
        // Properly signed, but the signed bytes are not a JSON object.
        if (variant == u"statement not json")
            return op_.envelope(QByteArray("version=249"));
        // The same digest in upper case is refused, so the check holds the digest to one case.
        if (variant == u"upper-case digest")
            return with_field(QStringLiteral("sha256"), QString::fromLatin1(s.sha256).toUpper());
        // Drops the last of the 64 hex characters of a SHA-256 digest.
        if (variant == u"short digest")
            return with_field(QStringLiteral("sha256"), QString::fromLatin1(s.sha256.left(63)));
        if (variant == u"no size")
            return with_field(QStringLiteral("size"), 0);
        // Written as a double because JSON numbers are doubles. One above kMaxProgramBytes is the
        // smallest size that is refused.
        if (variant == u"size over the bound")
            return with_field(QStringLiteral("size"), double(kMaxProgramBytes) + 1);
        // A version must be a whole number. 249.5 is refused.
        if (variant == u"fractional version")
            return with_field(QStringLiteral("version"), 249.5);
        // Only http or https download addresses are accepted, so a file URL is refused.
        if (variant == u"file url")
            return with_field(QStringLiteral("urls"), QJsonArray{QStringLiteral("file:///usr/bin/dk-roulette")});
        if (variant == u"no urls")
            return with_field(QStringLiteral("urls"), QJsonArray());
        // The page address is held to the same schemes, so a javascript page is refused.
        if (variant == u"script page")
            return with_field(QStringLiteral("page"), QStringLiteral("javascript:alert(1)"));
        // No trailing Z, so the time names no zone and is refused as not UTC.
        if (variant == u"local time")
            return with_field(QStringLiteral("issued"), QStringLiteral("2025-06-01T12:00:00"));
        // Expiry one second before issue is refused as "not after".
        if (variant == u"expires before issued")
            return with_field(QStringLiteral("expires"), statement_time(s.issued.addSecs(-1)));
        // Markup and a line break in version_text are refused.
        if (variant == u"hostile version text")
            return with_field(QStringLiteral("version_text"), QStringLiteral("2.49<b>\n"));
        // An unknown variant gives empty bytes, and statement_checks fails on empty. A misspelt
        // row name therefore cannot pass unnoticed.
        return {};
    }

    // The operator's key used on bytes that are not a statement message: the
    // statement as it stands, without the domain line before it.
    static QByteArray bare_signature(const QByteArray &bytes, const QByteArray &secret)
    {
        // A zeroed buffer of kSignatureBytes that crypto_sign_detached fills with the signature.
        // Passing nullptr for the length is allowed because the length is fixed.
        QByteArray signature(kSignatureBytes, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()),
                             reinterpret_cast<const unsigned char *>(secret.constData()));
        return signature;
    }

private Q_SLOTS:
    void statement_checks_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        // Outcomes are stored as ints so the data table can carry them.
        const int newer = int(StatementCheck::Outcome::Newer);
        const int current = int(StatementCheck::Outcome::Current);
        const int refused = int(StatementCheck::Outcome::Refused);
        QTest::newRow("good") << "good" << newer << "";
        QTest::newRow("this version") << "current" << current << "";
        QTest::newRow("signed by an unknown key and a known one") << "unknown and trusted" << newer << "";
        QTest::newRow("bad signature") << "bad signature" << refused << "signature does not match";
        QTest::newRow("signed without the domain line") << "signed without the domain" << refused
                                                        << "signature does not match";
        QTest::newRow("unknown key") << "unknown key" << refused << "signed by no key this copy knows";
        QTest::newRow("unsigned") << "unsigned" << refused << "not signed";
        QTest::newRow("no signatures at all") << "no signatures field" << refused << "not signed";
        QTest::newRow("expired") << "expired" << refused << "expired at";
        // Own version 248 and offered version 247 appear as "2.48" and "2.47" in the reason.
        QTest::newRow("rollback") << "rollback" << refused << "Version: 2.47, older than this copy's Version: 2.48";
        QTest::newRow("replayed older statement") << "issued before the one accepted" << refused << "a replay";
        QTest::newRow("malformed: not json") << "not json" << refused << "not a signed version statement";
        QTest::newRow("malformed: the old unsigned file") << "the old unsigned file" << refused
                                                          << "not a signed version statement";
        QTest::newRow("malformed: statement not base64") << "statement not base64" << refused
                                                         << "not a signed version statement";
        QTest::newRow("malformed: signature entry") << "signature entry out of shape" << refused << "out of shape";
        QTest::newRow("malformed: too many signatures") << "too many signatures" << refused
                                                        << "more than 16 signatures";
        QTest::newRow("malformed: over 64 KiB") << "over 64 KiB" << refused << "larger than 65536 bytes";
        QTest::newRow("malformed: statement not json") << "statement not json" << refused << "not a JSON object";
        QTest::newRow("malformed: upper-case digest") << "upper-case digest" << refused << "\"sha256\"";
        QTest::newRow("malformed: short digest") << "short digest" << refused << "\"sha256\"";
        QTest::newRow("malformed: no size") << "no size" << refused << "\"size\"";
        QTest::newRow("malformed: size over the bound") << "size over the bound" << refused << "\"size\"";
        QTest::newRow("malformed: fractional version") << "fractional version" << refused << "\"version\"";
        QTest::newRow("malformed: file url") << "file url" << refused << "http or https";
        QTest::newRow("malformed: no urls") << "no urls" << refused << "\"urls\"";
        QTest::newRow("malformed: script page") << "script page" << refused << "\"page\"";
        QTest::newRow("malformed: local time") << "local time" << refused << "UTC time";
        QTest::newRow("malformed: expires before issued") << "expires before issued" << refused << "not after";
        QTest::newRow("malformed: hostile version text") << "hostile version text" << refused << "version_text";
    }
    void statement_checks()
    {
        QFETCH(QString, variant);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        StatementPolicy policy;
        policy.trusted_keys = op_.trusted();
        policy.own_version = 248;
        policy.now = now_;
        // Set a day back: statements issued since then pass, and the "issued before the one
        // accepted" row at two days back is a replay.
        policy.newest_issued = now_.addDays(-1);
        const QByteArray envelope = envelope_for(variant);
        // Guards against a row whose variant envelope_for does not know.
        QVERIFY(!envelope.isEmpty());
        const StatementCheck check = check_statement(envelope, kBase, policy);
        // For accepted rows the expected reason is empty, and contains("") always holds. Only the
        // outcome is checked for those rows.
        QVERIFY2(check.reason.contains(reason), qPrintable(check.reason));
        QCOMPARE(int(check.outcome), outcome);
        if (check.outcome != StatementCheck::Outcome::Refused) {
            // An accepted statement carries the signed size and digest of kProgram.
            QCOMPARE(check.statement.size, kProgram.size());
            QCOMPARE(check.statement.sha256, good().sha256);
        }
    }

    void no_trusted_key_accepts_nothing()
    {
        // trusted_keys is left empty, so even a well-signed statement from op_ is refused.
        StatementPolicy policy;
        policy.own_version = 248;
        policy.now = now_;
        const StatementCheck check = check_statement(op_.envelope(good()), kBase, policy);
        QCOMPARE(check.outcome, StatementCheck::Outcome::Refused);
    }

    void addresses_resolve_against_the_statements_own()
    {
        VersionStatement s = good();
        s.urls = {QUrl(QStringLiteral("dk-roulette")), QUrl(QStringLiteral("/mirror/dk-roulette")),
                  QUrl(QStringLiteral("https://cdn.example/dk-roulette"))};
        s.page = QUrl(QStringLiteral("/download"));
        const auto parsed = parse_statement(statement_bytes(s), QUrl(QStringLiteral("http://h.example:1104/v/version.json")), nullptr);
        QVERIFY(parsed);
        QCOMPARE(parsed->urls.value(0).toString(), QStringLiteral("http://h.example:1104/v/dk-roulette"));
        QCOMPARE(parsed->urls.value(1).toString(), QStringLiteral("http://h.example:1104/mirror/dk-roulette"));
        QCOMPARE(parsed->urls.value(2).toString(), QStringLiteral("https://cdn.example/dk-roulette"));
        QCOMPARE(parsed->page.toString(), QStringLiteral("http://h.example:1104/download"));
        // Without an address of its own (the release tool) they stay as written.
        QCOMPARE(parse_statement(statement_bytes(s), QUrl(), nullptr)->urls.value(0).toString(),
                 QStringLiteral("dk-roulette"));
    }

    void statement_times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("utc") << "2025-06-01T12:00:00Z" << true;
        QTest::newRow("no zone") << "2025-06-01T12:00:00" << false;
        QTest::newRow("offset") << "2025-06-01T12:00:00+02:00" << false;
        // There is no 30 February, and the time must be refused rather than rolled over into
        // March.
        QTest::newRow("no such day") << "2025-02-30T12:00:00Z" << false;
        QTest::newRow("date only") << "2025-06-01" << false;
        QTest::newRow("empty") << "" << false;
    }
    void statement_times()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto t = parse_statement_time(text);
        QCOMPARE(t.has_value(), valid);
        if (valid)
            QCOMPARE(statement_time(*t), text);
    }

    void key_lists()
    {
        const QString a = key_text(op_.keys.public_key);
        const QString b = key_text(stranger_.keys.public_key);
        QStringList bad;
        // Text after '#' is a comment, and blank lines and leading spaces are skipped. Key a is
        // listed twice, and "not-a-key" goes into bad.
        const auto keys = parse_key_list(QStringLiteral("# the operator's keys\n%1\n\n  %2 # the new one\n%1\nnot-a-key\n")
                                             .arg(a, b),
                                         &bad);
        // The duplicate of a is dropped, and the keys keep the order they first appear in.
        QCOMPARE(keys, (QList<QByteArray>{op_.keys.public_key, stranger_.keys.public_key}));
        QCOMPARE(bad, QStringList{"not-a-key"});
        // A comma also separates keys.
        QCOMPARE(parse_key_list(a + u',' + b).size(), 2);
        // The first 43 characters of a key's text are not accepted as a key.
        QVERIFY(!parse_public_key(a.left(43)));
        // The public key can be derived again from the secret key.
        QCOMPARE(public_key_of(op_.keys.secret_key), op_.keys.public_key);
    }

    void the_installed_key_file_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("problem");
        const QString key = key_text(make_key_pair().public_key);
        QTest::newRow("one key") << "# rotated 2025\n" + key + "\n" << 0644 << 1 << "";
        // Mode 0666 lets others write the file. It then yields no keys at all, only a problem.
        QTest::newRow("others may write it") << key << 0666 << 0 << "may be written by others";
        // A bad line is counted in the problem while the good key is still used.
        QTest::newRow("a bad line") << key + "\nnonsense\n" << 0644 << 1 << "1 entries that are not keys";
        // Empty content means no file is written. A missing file gives no keys and no problem.
        QTest::newRow("missing") << QString() << 0 << 0 << "";
    }
    void the_installed_key_file()
    {
        QFETCH(QString, content);
        QFETCH(int, mode);
        QFETCH(int, keys);
        QFETCH(QString, problem);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/dk-roulette")));
        // Derived from the bin folder: its parent's "share/dk-roulette/upgrade-keys".
        const QString file = installed_key_file(prefix.path() + QStringLiteral("/bin"));
        QCOMPARE(file, prefix.path() + QStringLiteral("/share/dk-roulette/upgrade-keys"));
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
            f.close();
            // chmod comes after the write, so the row's mode is set exactly, whatever the umask.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        }
        const KeyFile read = read_key_file(file);
        QCOMPARE(read.keys.size(), keys);
        // The problem must contain the expected text and be empty exactly when none is expected.
        QVERIFY2(read.problem.contains(problem) && read.problem.isEmpty() == problem.isEmpty(),
                 qPrintable(read.problem));
    }

    void the_newest_issue_time_is_remembered_privately()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/dk-roulette.qz");
        // Before anything is written, reading gives an invalid QDateTime.
        QVERIFY(!read_newest_issued(file).isValid());
        const QDateTime t = *parse_statement_time(QStringLiteral("2025-06-01T12:00:00Z"));
        ::umask(022);
        QVERIFY(write_newest_issued(file, t));
        QCOMPARE(read_newest_issued(file), t);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
    }
};

QTEST_GUILESS_MAIN(TestVersionStatement)
#include "test_version_statement.moc"
