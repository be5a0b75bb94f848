/*
 * Reads, checks and writes signed version statements. An envelope is a JSON object holding the
 * statement as Base64 text and a list of key and signature pairs. Each signature is an Ed25519
 * signature made with libsodium over signed_message(), which is the statement bytes behind
 * kStatementDomain. check_statement() runs the full path for the client: parse_envelope(), a
 * signature by a key in the policy, parse_statement() on the signed bytes, then the expiry, replay
 * and version tests. statement_bytes(), envelope_bytes(), sign_statement() and the key helpers
 * produce the inputs that path reads.
 */
#include "core/upgrade/version_statement.h"

#include "core/upgrade/version_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sodium.h>

#include <cmath>

namespace dk {
namespace {

// sodium_init() runs once, on first use, and its result is kept. It returns 0 or 1 on success and
// -1 on failure, so every signing or checking function refuses work when it failed.
bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> strict_base64(const QJsonValue &value, qsizetype max_bytes)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // The length bound is the Base64 length of max_bytes: for a 32-byte key, (32 + 2) / 3 * 4 = 44
    // characters, so oversized text is refused before decoding.
    if (text.isEmpty() || text.size() > (max_bytes + 2) / 3 * 4)
        return std::nullopt;
    // Any character outside the Base64 alphabet aborts the decode; callers still check the decoded
    // size.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// A JSON number that is a whole number within [low, high].
std::optional<qint64> whole_number(const QJsonValue &value, qint64 low, qint64 high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The whole-number and range tests come before the cast, so values such as 2.5, infinity or
    // anything past high never reach qint64. For example, 248.0 passes and 248.5 does not.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high))
        return std::nullopt;
    return qint64(d);
}

// An address the client may fetch or show: http or https with a host.
std::optional<QUrl> web_address(const QJsonValue &value, const QUrl &base)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty() || text.size() > kMaxUrlLength)
        return std::nullopt;
    const QUrl written(text, QUrl::StrictMode);
    if (!written.isValid())
        return std::nullopt;
    // Without a base (the release tool) a relative address stays as written;
    // its shape is still checked against a placeholder.
    const QUrl anchor = base.isEmpty() ? QUrl(QStringLiteral("https://site.invalid/version.json")) : base;
    // A relative address is resolved against the statement's own address, so a statement can name
    // a download that sits beside it.
    const QUrl resolved = anchor.resolved(written);
    const QString scheme = resolved.scheme();
    if ((scheme != u"http" && scheme != u"https") || resolved.host().isEmpty())
        return std::nullopt;
    // With a base, the resolved absolute address is returned. Without one, a relative address is
    // returned as written, after its resolved form passed the scheme and host test.
    return base.isEmpty() && written.isRelative() ? written : resolved;
}

bool plain_version_text(const QString &text)
{
    // One to 32 characters from digits, letters and . + ~ -, so the text carries no spaces,
    // slashes or markup characters.
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z.+~-]{1,32}$"));
    return shape.match(text).hasMatch();
}

// Marks the check refused and returns the reason, so a caller can set both in one expression.
QString refused(StatementCheck &check, const QString &reason)
{
    check.outcome = StatementCheck::Outcome::Refused;
    check.reason = reason;
    return reason;
}

} // namespace

QString statement_time(const QDateTime &time)
{
    // Converted to UTC before formatting, so every time is written in the one form
    // parse_statement_time() accepts.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<QDateTime> parse_statement_time(const QString &text)
{
    // UTC only, to the second: one spelling for every statement.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    // The pattern fixes the exact spelling. The ISO parse then rejects impossible dates such as a
    // thirteenth month, and the spec test keeps only times read as UTC.
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid() || t.timeSpec() != Qt::UTC)
        return std::nullopt;
    return t;
}

std::optional<Envelope> parse_envelope(const QByteArray &bytes, QString *why)
{
    const auto fail = [why](const QString &reason) -> std::optional<Envelope> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The size is checked before JSON parsing, so an oversized envelope is never parsed.
    if (bytes.size() > kMaxEnvelopeBytes)
        return fail(QStringLiteral("it is larger than %1 bytes").arg(kMaxEnvelopeBytes));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("it is not a signed version statement (not a JSON object)"));
    const QJsonObject o = doc.object();
    Envelope e;
    const auto statement = strict_base64(o.value(u"statement"), kMaxEnvelopeBytes);
    if (!statement || statement->isEmpty())
        return fail(QStringLiteral("it is not a signed version statement (no Base64 \"statement\")"));
    e.statement = *statement;
    const QJsonValue signatures = o.value(u"signatures");
    // A missing signatures entry reads as an empty list, which check_statement() refuses as
    // unsigned; any other type is refused here.
    if (!signatures.isArray() && !signatures.isUndefined())
        return fail(QStringLiteral("its \"signatures\" is not a list"));
    const QJsonArray list = signatures.toArray();
    if (list.size() > kMaxSignatures)
        return fail(QStringLiteral("it carries more than %1 signatures").arg(kMaxSignatures));
    for (const QJsonValue &entry : list) {
        // A non-object entry becomes an empty object, whose missing fields fail the shape test
        // below.
        const QJsonObject s = entry.toObject();
        const auto key = strict_base64(s.value(u"key"), kPublicKeyBytes);
        const auto signature = strict_base64(s.value(u"signature"), kSignatureBytes);
        // Every entry must decode to exactly the key and signature sizes; one bad entry refuses
        // the whole envelope.
        if (!key || key->size() != kPublicKeyBytes || !signature || signature->size() != kSignatureBytes)
            return fail(QStringLiteral("a signature entry is out of shape"));
        e.signatures.append({*key, *signature});
    }
    return e;
}

std::optional<VersionStatement> parse_statement(const QByteArray &bytes, const QUrl &base, QString *why)
{
    const auto fail = [why](const QString &reason) -> std::optional<VersionStatement> {
        if (why)
            *why = QStringLiteral("the statement's ") + reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("text is not a JSON object"));
    const QJsonObject o = doc.object();
    VersionStatement s;
    const auto version = whole_number(o.value(u"version"), 1, kMaxProgramVersion);
    if (!version)
        return fail(QStringLiteral("\"version\" is not a number from 1 to %1").arg(kMaxProgramVersion));
    s.version = int(*version);
    const QJsonValue text = o.value(u"version_text");
    // An absent or empty version_text is derived from the number, so version 249 shows as 2.49.
    if (text.isUndefined() || (text.isString() && text.toString().isEmpty())) {
        s.version_text = dk::version_text(s.version);
    } else if (text.isString() && plain_version_text(text.toString())) {
        s.version_text = text.toString();
    } else {
        return fail(QStringLiteral("\"version_text\" is out of shape"));
    }
    const auto size = whole_number(o.value(u"size"), 1, kMaxProgramBytes);
    if (!size)
        return fail(QStringLiteral("\"size\" is not a number of bytes from 1 to %1").arg(kMaxProgramBytes));
    s.size = *size;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // A missing or non-string sha256 reads as empty text and fails the pattern.
    const QString digest = o.value(u"sha256").toString();
    if (!hex.match(digest).hasMatch())
        return fail(QStringLiteral("\"sha256\" is not 64 lower-case hexadecimal digits"));
    s.sha256 = digest.toLatin1();
    // A urls value that is not an array reads as empty and is refused, just like an empty list.
    const QJsonArray urls = o.value(u"urls").toArray();
    if (urls.isEmpty() || urls.size() > kMaxDownloadUrls)
        return fail(QStringLiteral("\"urls\" does not list 1 to %1 addresses").arg(kMaxDownloadUrls));
    for (const QJsonValue &u : urls) {
        const auto url = web_address(u, base);
        if (!url)
            return fail(QStringLiteral("download address is not an http or https address"));
        s.urls.append(*url);
    }
    const QJsonValue page = o.value(u"page");
    // page is optional. An absent or empty one leaves s.page empty, which matches what
    // statement_bytes() writes when there is no page.
    if (!page.isUndefined() && !(page.isString() && page.toString().isEmpty())) {
        const auto url = web_address(page, base);
        if (!url)
            return fail(QStringLiteral("\"page\" is not an http or https address"));
        s.page = *url;
    }
    const auto issued = parse_statement_time(o.value(u"issued").toString());
    const auto expires = parse_statement_time(o.value(u"expires").toString());
    if (!issued || !expires)
        return fail(QStringLiteral("\"issued\" or \"expires\" is not a UTC time like 2025-06-01T12:00:00Z"));
    // expires must be strictly later; equal times are refused.
    if (*expires <= *issued)
        return fail(QStringLiteral("\"expires\" is not after \"issued\""));
    s.issued = *issued;
    s.expires = *expires;
    return s;
}

StatementCheck check_statement(const QByteArray &envelope, const QUrl &base, const StatementPolicy &policy)
{
    StatementCheck check;
    QString why;
    const auto e = parse_envelope(envelope, &why);
    if (!e) {
        refused(check, why);
        return check;
    }
    // An envelope can parse with no signatures, so that case is refused separately.
    if (e->signatures.isEmpty()) {
        refused(check, QStringLiteral("it is not signed"));
        return check;
    }
    bool by_trusted_key = false;
    bool holds = false;
    // Signatures by keys outside trusted_keys are skipped unchecked, and the first that verifies
    // ends the loop. The two flags tell a statement with no known key apart from one whose
    // known-key signatures all fail.
    for (const StatementSignature &s : e->signatures) {
        if (!policy.trusted_keys.contains(s.key))
            continue;
        by_trusted_key = true;
        if (signature_holds(e->statement, s)) {
            holds = true;
            break;
        }
    }
    if (!by_trusted_key) {
        refused(check, QStringLiteral("it is signed by no key this copy knows"));
        return check;
    }
    if (!holds) {
        refused(check, QStringLiteral("its signature does not match the statement"));
        return check;
    }
    // The statement's JSON is read only after a signature over those exact bytes has verified.
    const auto statement = parse_statement(e->statement, base, &why);
    if (!statement) {
        refused(check, why);
        return check;
    }
    const VersionStatement &s = *statement;
    // A statement is dead from its expiry second on: now equal to expires is already refused.
    if (policy.now >= s.expires) {
        refused(check, QStringLiteral("it expired at %1").arg(statement_time(s.expires)));
        return check;
    }
    // Only an earlier issue time is a replay. The same statement fetched again, with an equal
    // time, still passes.
    if (policy.newest_issued.isValid() && s.issued < policy.newest_issued) {
        refused(check, QStringLiteral("it was issued at %1, before the statement accepted earlier (%2): a replay")
                           .arg(statement_time(s.issued), statement_time(policy.newest_issued)));
        return check;
    }
    // A version equal to own_version is Current and a higher one is Newer; only a lower one is
    // refused.
    if (s.version < policy.own_version) {
        refused(check, QStringLiteral("it names Version: %1, older than this copy's Version: %2")
                           .arg(s.version_text, version_text(policy.own_version)));
        return check;
    }
    check.outcome = s.version > policy.own_version ? StatementCheck::Outcome::Newer : StatementCheck::Outcome::Current;
    check.statement = s;
    return check;
}

QByteArray statement_bytes(const VersionStatement &s)
{
    QJsonArray urls;
    for (const QUrl &u : s.urls)
        urls.append(u.toString(QUrl::FullyEncoded));
    // size is stored as a double, the number type QJsonValue holds, and whole_number() reads it
    // back. An empty page is written as an empty string, which parse_statement() treats as absent.
    const QJsonObject o{
        {QStringLiteral("version"), s.version},
        {QStringLiteral("version_text"), s.version_text.isEmpty() ? version_text(s.version) : s.version_text},
        {QStringLiteral("size"), double(s.size)},
        {QStringLiteral("sha256"), QString::fromLatin1(s.sha256)},
        {QStringLiteral("urls"), urls},
        {QStringLiteral("page"), s.page.isEmpty() ? QString() : s.page.toString(QUrl::FullyEncoded)},
        {QStringLiteral("issued"), statement_time(s.issued)},
        {QStringLiteral("expires"), statement_time(s.expires)},
    };
    // These compact bytes are what gets signed and Base64-encoded into the envelope, so the
    // envelope's indentation never changes them.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray envelope_bytes(const QByteArray &statement, const QList<StatementSignature> &signatures)
{
    QJsonArray list;
    for (const StatementSignature &s : signatures)
        list.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(s.key.toBase64())},
                                {QStringLiteral("signature"), QString::fromLatin1(s.signature.toBase64())}});
    const QJsonObject o{{QStringLiteral("statement"), QString::fromLatin1(statement.toBase64())},
                        {QStringLiteral("signatures"), list}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray signed_message(const QByteArray &statement)
{
    // Signing and checking both go through this, so a signature covers kStatementDomain followed
    // by the statement, never the bare statement.
    return QByteArray(kStatementDomain) + statement;
}

QByteArray sign_statement(const QByteArray &statement, const QByteArray &secret_key)
{
    // Returns an empty array when libsodium is unavailable, the secret key has the wrong size, or
    // signing fails.
    if (!sodium_ready() || secret_key.size() != kSecretKeyBytes)
        return {};
    const QByteArray message = signed_message(statement);
    QByteArray signature(kSignatureBytes, '\0');
    if (crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char *>(secret_key.constData())) != 0)
        return {};
    return signature;
}

bool signature_holds(const QByteArray &statement, const StatementSignature &s)
{
    // Wrong sizes fail before libsodium sees the buffers, which it reads at fixed lengths.
    if (!sodium_ready() || s.key.size() != kPublicKeyBytes || s.signature.size() != kSignatureBytes)
        return false;
    const QByteArray message = signed_message(statement);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(s.signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(s.key.constData())) == 0;
}

KeyPair make_key_pair()
{
    KeyPair pair;
    // Without libsodium the pair is returned empty, so callers can test its sizes.
    if (!sodium_ready())
        return pair;
    pair.public_key.resize(kPublicKeyBytes);
    pair.secret_key.resize(kSecretKeyBytes);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.public_key.data()),
                        reinterpret_cast<unsigned char *>(pair.secret_key.data()));
    return pair;
}

QByteArray public_key_of(const QByteArray &secret_key)
{
    if (!sodium_ready() || secret_key.size() != kSecretKeyBytes)
        return {};
    QByteArray key(kPublicKeyBytes, '\0');
    // A libsodium Ed25519 secret key carries its public key, and this call extracts it.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(key.data()),
                                 reinterpret_cast<const unsigned char *>(secret_key.constData()));
    return key;
}

QString key_text(const QByteArray &public_key)
{
    return QString::fromLatin1(public_key.toBase64());
}

std::optional<QByteArray> parse_public_key(QStringView text)
{
    // 44 characters is the Base64 length of 32 bytes with one padding sign. Decoding must still
    // yield exactly kPublicKeyBytes.
    if (text.size() != 44)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kPublicKeyBytes)
        return std::nullopt;
    return *decoded;
}

// Reads one key per word. A # starts a comment that runs to the end of its line, and words are
// split on whitespace and commas. Duplicates keep their first position, and each unreadable word
// is reported in bad, cut to 64 characters.
QList<QByteArray> parse_key_list(const QString &text, QStringList *bad)
{
    QList<QByteArray> keys;
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line = line.left(hash);
        for (const QString &word : line.toString().split(separators, Qt::SkipEmptyParts)) {
            if (const auto key = parse_public_key(word)) {
                if (!keys.contains(*key))
                    keys.append(*key);
            } else if (bad) {
                bad->append(word.left(64));
            }
        }
    }
    return keys;
}

} // namespace dk
