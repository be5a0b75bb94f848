// dk-release: the operator's side of signed upgrades. Makes Ed25519 signing
// keys, signs the version statement of a new client program, and checks a
// statement the way the client will before it is published.

#include "core/upgrade/package_version.h"
#include "core/upgrade/version_info.h"
#include "core/upgrade/version_statement.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace dk;

namespace {

// Help text, printed to stdout for --help and to stderr after every usage error.
const char kUsage[] =
    "Usage: dk-release keygen --out NAME\n"
    "  or:  dk-release sign --key NAME.secret --program FILE --version 249 --url URL --out version.json [options]\n"
    "  or:  dk-release verify --public KEY[,KEY2] version.json [--program FILE]\n"
    "The operator's signing keys and signed version statements for client upgrades.\n"
    "\n"
    "Commands:\n"
    "  keygen               writes NAME.secret (the secret key, readable by you only) and NAME.public\n"
    "  sign                 signs the statement of FILE (its size and SHA-256) with every key given\n"
    "  verify               checks the signature, the fields and the dates as the client does; KEY is\n"
    "                       a Base64 public key or a NAME.public file\n"
    "  -h, --help           show this help\n"
    "  --version            show the version\n"
    "\n"
    "Options of sign:\n"
    "  --key NAME.secret    a secret key to sign with; give two while a key is rotated\n"
    "  --version-text TEXT  how the version is shown (default 2.49 for 249)\n"
    "  --url URL            a download address; up to 8, tried in turn\n"
    "  --page URL           the download page shown to installed copies\n"
    "  --expires-days N     the statement expires after N days (default 30)\n";

// Writes one line to standard output, converted to the local 8-bit encoding by qPrintable.
void out(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
}

// Reports an error on stderr with the "dk-release: " prefix and returns the exit code, 1 unless
// another is given, so callers can write return fail(...).
int fail(const QString &text, int code = 1)
{
    std::fputs(qPrintable(QStringLiteral("dk-release: ") + text + u'\n'), stderr);
    return code;
}

// Like fail, but also prints the usage text and always returns 2, which keeps a wrong command line
// apart from work that failed (exit 1).
int usage_error(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("dk-release: ") + text + u'\n'), stderr);
    std::fputs(kUsage, stderr);
    return 2;
}

// The options after the command: each "--name value" (or "--name=value"),
// repeatable; anything else is a positional argument.
struct Options {
    // Every value given for each option name; a name given twice keeps both values.
    QMultiHash<QString, QString> values;
    QStringList positional;
    // Non-empty once parsing stopped at an unknown option or a missing value; the other fields
    // then hold only what came before that point.
    QString error;

    // QMultiHash returns a key's values newest first, so they are reversed: "--key a --key b"
    // gives [a, b], which is the order sign signs in.
    QStringList all(const QString &name) const
    {
        QStringList list = values.values(name);
        std::reverse(list.begin(), list.end()); // in the order given
        return list;
    }
    // The value given last for the name, or an empty string when it was not given; callers that
    // must tell absent from empty check values.contains first.
    QString one(const QString &name) const { return values.value(name); }
};

// Only names listed in names are accepted; parsing starts at index 2 because args[0] is the
// program and args[1] the command that main dispatched on.
Options read_options(const QStringList &args, const QStringList &names)
{
    Options o;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString a = args[i];
        // Anything without the leading "--", including "-h", counts as positional.
        if (!a.startsWith(QStringLiteral("--"))) {
            o.positional << a;
            continue;
        }
        const qsizetype eq = a.indexOf(u'=');
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        if (!names.contains(name)) {
            o.error = QStringLiteral("unknown option --") + name;
            return o;
        }
        if (eq >= 0) {
            o.values.insert(name, a.mid(eq + 1));
        } else if (i + 1 < args.size()) {
            // The next argument becomes the value even when it starts with "--".
            o.values.insert(name, args[++i]);
        } else {
            o.error = QStringLiteral("--") + name + QStringLiteral(" needs a value");
            return o;
        }
    }
    return o;
}

std::optional<QByteArray> read_small_file(const QString &path, qsizetype limit, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read %1 (%2)").arg(path, f.errorString());
        return std::nullopt;
    }
    // Reading one byte past the limit tells an over-long file apart from one exactly at the limit
    // without reading it whole: with limit 4096, getting 4097 bytes means too large.
    const QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit) {
        *why = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit);
        return std::nullopt;
    }
    return bytes;
}

// A secret key file: the 64-byte key in Base64 (as keygen writes it), or
// the raw 64 bytes.
std::optional<QByteArray> read_secret_key(const QString &path, QString *why)
{
    // Any group or other access bit refuses the key before it is read; a missing file skips this
    // check and fails in read_small_file instead.
    const QFileInfo info(path);
    if (info.exists() && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))) {
        *why = QStringLiteral("%1 may be read by others; make it yours only (chmod 600) or make a new key").arg(path);
        return std::nullopt;
    }
    const auto bytes = read_small_file(path, 4096, why);
    if (!bytes)
        return std::nullopt;
    // A file of exactly the key size is taken as raw bytes before Base64 decoding is tried.
    if (bytes->size() == kSecretKeyBytes)
        return *bytes;
    // trimmed() drops the newline keygen appends; any non-Base64 character aborts decoding instead
    // of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(bytes->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSecretKeyBytes) {
        *why = QStringLiteral("%1 is not a secret key made by dk-release keygen").arg(path);
        return std::nullopt;
    }
    return *decoded;
}

// Size and SHA-256 of a program file, read in pieces.
struct Digest {
    qint64 size = 0;
    QByteArray sha256;
};

// Reads in 1 MiB chunks, so a large program is never held in memory whole; the size counts the
// bytes actually read, not what the file system reports.
std::optional<Digest> digest_of(const QString &path, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read %1 (%2)").arg(path, f.errorString());
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Digest d;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        if (chunk.isEmpty() && f.error() != QFile::NoError) {
            *why = QStringLiteral("cannot read %1 (%2)").arg(path, f.errorString());
            return std::nullopt;
        }
        d.size += chunk.size();
        // The limit is checked before the chunk is hashed, so reading stops at the first chunk
        // that goes past kMaxProgramBytes.
        if (d.size > kMaxProgramBytes) {
            *why = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxProgramBytes);
            return std::nullopt;
        }
        hash.addData(chunk);
    }
    // An empty program is refused, both when signing and when checking with --program.
    if (d.size == 0) {
        *why = QStringLiteral("%1 is empty").arg(path);
        return std::nullopt;
    }
    // Kept as hex text; verify compares this text directly with the statement's sha256.
    d.sha256 = hash.result().toHex();
    return d;
}

// Creates path with the given permissions and writes bytes; on a short write or failed flush the
// partly written file is removed, so no half-written key is left behind.
bool write_new_file(const QString &path, const QByteArray &bytes, QFile::Permissions permissions, QString *why)
{
    QFile f(path);
    // NewOnly: never over an existing key, and never through a link someone
    // left under that name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
        *why = QStringLiteral("cannot make %1 (%2)").arg(path, f.errorString());
        return false;
    }
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        *why = QStringLiteral("cannot write %1 (%2)").arg(path, f.errorString());
        f.close();
        f.remove();
        return false;
    }
    return true;
}

// Writes NAME.secret first and NAME.public second; the public file is made only once the secret
// file is complete.
int keygen(const QStringList &args)
{
    const Options o = read_options(args, {QStringLiteral("out")});
    if (!o.error.isEmpty())
        return usage_error(o.error);
    const QString name = o.one(QStringLiteral("out"));
    if (name.isEmpty() || !o.positional.isEmpty())
        return usage_error(QStringLiteral("keygen needs --out NAME and nothing else"));
    const QString secret_file = name + QStringLiteral(".secret");
    const QString public_file = name + QStringLiteral(".public");
    // Both names are checked before anything is written, so an existing public file stops keygen
    // before a secret file appears; isSymLink catches a link to a missing target, which exists()
    // reports as absent.
    for (const QString &f : {secret_file, public_file}) {
        if (QFileInfo::exists(f) || QFileInfo(f).isSymLink())
            return fail(QStringLiteral("%1 exists already; a key is never overwritten").arg(f));
    }
    // An empty public key is how make_key_pair reports that libsodium did not start.
    KeyPair pair = make_key_pair();
    if (pair.public_key.isEmpty())
        return fail(QStringLiteral("libsodium could not be started"));
    QString why;
    QByteArray secret_text = pair.secret_key.toBase64() + '\n';
    const bool ok = write_new_file(secret_file, secret_text, QFile::ReadOwner | QFile::WriteOwner, &why);
    // The Base64 copy and the raw secret are zeroed whether or not the write succeeded.
    secret_text.fill('\0');
    pair.secret_key.fill('\0');
    if (!ok)
        return fail(why);
    const QString key = key_text(pair.public_key);
    // The public file is readable by everyone but writable by the owner only.
    if (!write_new_file(public_file, key.toLatin1() + '\n',
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, &why)) {
        // Removing the secret on failure avoids leaving a secret key without its public file.
        QFile::remove(secret_file);
        return fail(why);
    }
    out(QStringLiteral("secret key: %1 (keep it offline; readable by you only)").arg(secret_file));
    out(QStringLiteral("public key: %1").arg(public_file));
    out(key);
    return 0;
}

// Hashes the program, builds the statement and reads it back, signs it with each --key in the
// order given, and writes the envelope to --out in one step.
int sign(const QStringList &args)
{
    const Options o = read_options(args, {QStringLiteral("key"), QStringLiteral("program"), QStringLiteral("version"),
                                          QStringLiteral("version-text"), QStringLiteral("url"), QStringLiteral("page"),
                                          QStringLiteral("expires-days"), QStringLiteral("out")});
    if (!o.error.isEmpty())
        return usage_error(o.error);
    if (!o.positional.isEmpty())
        return usage_error(QStringLiteral("unexpected argument ") + o.positional.first());
    const QStringList key_files = o.all(QStringLiteral("key"));
    const QString program = o.one(QStringLiteral("program"));
    const QString out_file = o.one(QStringLiteral("out"));
    // Only the presence of --version is checked here; its value is checked below.
    if (key_files.isEmpty() || program.isEmpty() || out_file.isEmpty() || o.all(QStringLiteral("url")).isEmpty() ||
        !o.values.contains(QStringLiteral("version")))
        return usage_error(QStringLiteral("sign needs --key, --program, --version, --url and --out"));
    bool number = false;
    const int version = o.one(QStringLiteral("version")).toInt(&number);
    if (!number || version < 1 || version > kMaxProgramVersion)
        return usage_error(QStringLiteral("--version is a number from 1 to %1 (249 is 2.49)").arg(kMaxProgramVersion));
    // 30 days unless --expires-days gives 1 to 3650; a value such as "7d" fails toInt and is a
    // usage error.
    int days = 30;
    if (o.values.contains(QStringLiteral("expires-days"))) {
        days = o.one(QStringLiteral("expires-days")).toInt(&number);
        if (!number || days < 1 || days > 3650)
            return usage_error(QStringLiteral("--expires-days is a number from 1 to 3650"));
    }

    QString why;
    const auto digest = digest_of(program, &why);
    if (!digest)
        return fail(why);
    VersionStatement s;
    s.version = version;
    s.version_text = o.values.contains(QStringLiteral("version-text")) ? o.one(QStringLiteral("version-text"))
                                                                        : version_text(version);
    s.size = digest->size;
    s.sha256 = digest->sha256;
    for (const QString &u : o.all(QStringLiteral("url")))
        s.urls.append(QUrl(u, QUrl::StrictMode));
    if (o.values.contains(QStringLiteral("page")))
        s.page = QUrl(o.one(QStringLiteral("page")), QUrl::StrictMode);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Rebuilding from whole seconds drops the milliseconds, so issued and expires are whole-second
    // UTC times and expires falls at the same clock time days later.
    s.issued = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    s.expires = s.issued.addDays(days);
    const QByteArray statement = statement_bytes(s);
    // What is signed reads back exactly as the client will read it.
    if (!parse_statement(statement, QUrl(), &why))
        return fail(why);

    QList<StatementSignature> signatures;
    for (const QString &file : key_files) {
        auto secret = read_secret_key(file, &why);
        if (!secret)
            return fail(why);
        StatementSignature sig{public_key_of(*secret), sign_statement(statement, *secret)};
        // The secret copy is zeroed right after signing, before the check below can return early.
        secret->fill('\0');
        // The signature is checked against the public key derived from the same secret; an empty
        // signature or one that does not verify makes the key file unusable and stops signing.
        if (sig.signature.isEmpty() || !signature_holds(statement, sig))
            return fail(QStringLiteral("%1 is damaged: its signature does not verify").arg(file));
        signatures.append(sig);
    }
    // The size limit is the one verify reads statement files with, so a statement too large to be
    // read is refused here rather than later.
    const QByteArray envelope = envelope_bytes(statement, signatures);
    if (envelope.size() > kMaxEnvelopeBytes)
        return fail(QStringLiteral("the signed statement would be larger than %1 bytes").arg(kMaxEnvelopeBytes));
    // QSaveFile writes to a temporary file and replaces out_file only on commit, so a failed write
    // leaves any earlier statement in place.
    QSaveFile file(out_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(envelope) != envelope.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1 (%2)").arg(out_file, file.errorString()));
    out(QStringLiteral("%1: Version: %2 (%3), %4 bytes, sha256 %5, issued %6, expires %7, %8 signature(s)")
            .arg(out_file, s.version_text)
            .arg(s.version)
            .arg(s.size)
            .arg(QString::fromLatin1(s.sha256), statement_time(s.issued), statement_time(s.expires))
            .arg(signatures.size()));
    return 0;
}

// Parses the given public keys, runs check_statement on the file with them, prints its fields and
// every signature, and with --program also compares that file's size and SHA-256.
int verify(const QStringList &args)
{
    const Options o = read_options(args, {QStringLiteral("public"), QStringLiteral("program")});
    if (!o.error.isEmpty())
        return usage_error(o.error);
    if (o.positional.size() != 1 || o.all(QStringLiteral("public")).isEmpty())
        return usage_error(QStringLiteral("verify needs --public KEY and one statement file"));
    QString why;
    QList<QByteArray> keys;
    for (const QString &list : o.all(QStringLiteral("public"))) {
        // Each --public may hold several comma-separated keys and --public may be repeated; empty
        // items between commas are skipped.
        for (const QString &item : list.split(u',', Qt::SkipEmptyParts)) {
            QString text = item.trimmed();
            // An item is first read as Base64 key text; only when that fails and a regular file of
            // that name exists is the file read and its trimmed content parsed instead.
            if (!parse_public_key(text) && QFileInfo(text).isFile()) {
                const auto bytes = read_small_file(text, 4096, &why);
                if (!bytes)
                    return fail(why);
                text = QString::fromLatin1(bytes->trimmed());
            }
            const auto key = parse_public_key(text);
            if (!key)
                return usage_error(QStringLiteral("%1 is not a Base64 public key nor a key file").arg(item));
            keys.append(*key);
        }
    }
    const QString file = o.positional.first();
    // The same kMaxEnvelopeBytes limit that sign enforces, so any file sign writes is read in
    // full.
    const auto envelope = read_small_file(file, kMaxEnvelopeBytes, &why);
    if (!envelope)
        return fail(why);
    StatementPolicy policy;
    policy.trusted_keys = keys;
    policy.now = QDateTime::currentDateTimeUtc();
    const StatementCheck check = check_statement(*envelope, QUrl(), policy);
    // Only Refused fails; any other outcome is reported as good.
    if (check.outcome == StatementCheck::Outcome::Refused)
        return fail(QStringLiteral("%1 is refused: %2").arg(file, check.reason));
    const VersionStatement &s = check.statement;
    out(QStringLiteral("%1: good").arg(file));
    out(QStringLiteral("version: %1 (%2)").arg(s.version_text).arg(s.version));
    out(QStringLiteral("size: %1 bytes").arg(s.size));
    out(QStringLiteral("sha256: %1").arg(QString::fromLatin1(s.sha256)));
    out(QStringLiteral("issued: %1").arg(statement_time(s.issued)));
    // Whole days left, truncated by integer division: 29 days and 23 hours prints 29.
    out(QStringLiteral("expires: %1 (in %2 days)")
            .arg(statement_time(s.expires))
            .arg(policy.now.secsTo(s.expires) / 86400));
    for (const QUrl &u : s.urls)
        out(QStringLiteral("url: %1").arg(u.toString()));
    if (!s.page.isEmpty())
        out(QStringLiteral("page: %1").arg(s.page.toString()));
    // The envelope is parsed again to list every signature it carries, including those by keys not
    // given with --public.
    const auto parts = parse_envelope(*envelope, nullptr);
    for (const StatementSignature &sig : parts->signatures) {
        // A signature by a key not given is labelled without its result; only signatures by given
        // keys are shown as good or BAD.
        const bool known = keys.contains(sig.key);
        const bool holds = signature_holds(parts->statement, sig);
        out(QStringLiteral("signed by: %1 (%2)")
                .arg(key_text(sig.key),
                     !known ? QStringLiteral("not a key given") : holds ? QStringLiteral("good") : QStringLiteral("BAD")));
    }
    // The program is compared after the fields are printed, so a mismatch still exits 1 but only
    // after the statement has been shown.
    if (o.values.contains(QStringLiteral("program"))) {
        const QString program = o.one(QStringLiteral("program"));
        const auto digest = digest_of(program, &why);
        if (!digest)
            return fail(why);
        if (digest->size != s.size || digest->sha256 != s.sha256)
            return fail(QStringLiteral("%1 does not match the statement: %2 bytes, sha256 %3")
                            .arg(program)
                            .arg(digest->size)
                            .arg(QString::fromLatin1(digest->sha256)));
        out(QStringLiteral("program: %1 matches").arg(program));
    }
    return 0;
}

} // namespace

// Dispatches on the first argument; exits 0 on success, 1 when the work fails and 2 on a usage
// error.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // value(1) is an empty string when no command is given, which leads to the "no command" error.
    const QString command = args.value(1);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == u"--version") {
        out(version_answer(u"dk-release").trimmed());
        return 0;
    }
    if (command == u"keygen")
        return keygen(args);
    if (command == u"sign")
        return sign(args);
    if (command == u"verify")
        return verify(args);
    return usage_error(command.isEmpty() ? QStringLiteral("no command") : QStringLiteral("unknown command ") + command);
}
