#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace dk {

// The operator's signed version statement: which program is current, its
// exact size and SHA-256 digest, where to download it, and for how long the
// statement holds. The site serves it inside an envelope:
//
//   {"statement": "<Base64 of the statement bytes>",
//    "signatures": [{"key": "<Base64 public key>", "signature": "<Base64>"}]}
//
// Each Ed25519 signature is over kStatementDomain followed by the statement
// bytes, so nothing else the operator signs can pass for a statement.

inline constexpr char kStatementDomain[] = "dk-roulette version statement 1\n";

// Bounds on everything read from the site.
inline constexpr qsizetype kMaxEnvelopeBytes = 64 * 1024;
inline constexpr qsizetype kMaxSignatures = 16;
inline constexpr qsizetype kMaxDownloadUrls = 8;
inline constexpr qsizetype kMaxUrlLength = 2048;
inline constexpr qint64 kMaxProgramBytes = qint64(1) << 30;
inline constexpr int kMaxProgramVersion = 999'999;

inline constexpr qsizetype kPublicKeyBytes = 32;
inline constexpr qsizetype kSecretKeyBytes = 64;
inline constexpr qsizetype kSignatureBytes = 64;

struct VersionStatement {
    int version = 0;      // 249 is "2.49"
    QString version_text; // as the operator wrote it, or made from the number
    qint64 size = 0;
    QByteArray sha256;    // 64 lower-case hexadecimal digits
    QList<QUrl> urls;     // tried in turn; resolved against the statement's address
    QUrl page;            // the download page; may be empty
    QDateTime issued;     // UTC
    QDateTime expires;    // UTC
};

struct StatementSignature {
    QByteArray key;       // 32 bytes
    QByteArray signature; // 64 bytes
};

// What the client makes of a statement.
struct StatementCheck {
    enum class Outcome {
        Newer,   // signed, in date, names a newer version: offer it
        Current, // signed, in date, names this version
        Refused, // anything else; reason says why
    };
    Outcome outcome = Outcome::Refused;
    VersionStatement statement; // Newer and Current
    QString reason;             // Refused
};

// What a statement must satisfy to be accepted.
struct StatementPolicy {
    QList<QByteArray> trusted_keys; // raw 32-byte public keys
    int own_version = 0;
    QDateTime now;
    // The newest issue time accepted before: an older statement is a replay.
    QDateTime newest_issued;
};

// Checks the envelope in this order: its shape, a good signature by a
// trusted key, then the statement's fields, its dates, replay and rollback.
// The statement itself is read only once its signature holds.
StatementCheck check_statement(const QByteArray &envelope, const QUrl &base, const StatementPolicy &policy);

// The statement's fields, with relative addresses resolved against base
// (kept as written when base is empty). nullopt and *why when out of shape.
std::optional<VersionStatement> parse_statement(const QByteArray &bytes, const QUrl &base, QString *why);

// The envelope's parts; nullopt and *why when out of shape.
struct Envelope {
    QByteArray statement;
    QList<StatementSignature> signatures;
};
std::optional<Envelope> parse_envelope(const QByteArray &bytes, QString *why);

// Writing and signing, for the release tool.
QByteArray statement_bytes(const VersionStatement &statement);
QByteArray envelope_bytes(const QByteArray &statement, const QList<StatementSignature> &signatures);
QByteArray signed_message(const QByteArray &statement);
// A detached signature with the 64-byte secret key; empty on failure.
QByteArray sign_statement(const QByteArray &statement, const QByteArray &secret_key);
bool signature_holds(const QByteArray &statement, const StatementSignature &signature);

struct KeyPair {
    QByteArray public_key; // 32 bytes
    QByteArray secret_key; // 64 bytes
};
KeyPair make_key_pair();
// The public half of a 64-byte secret key; empty when the key is not one.
QByteArray public_key_of(const QByteArray &secret_key);

// Base64 text of a 32-byte public key, and back (nullopt when not one).
QString key_text(const QByteArray &public_key);
std::optional<QByteArray> parse_public_key(QStringView text);

// A key list: one Base64 key per line (or separated by blanks or commas),
// "#" starts a comment. Entries that are not keys land in *bad.
QList<QByteArray> parse_key_list(const QString &text, QStringList *bad = nullptr);

// The statement's time format: "2025-06-01T12:00:00Z".
QString statement_time(const QDateTime &time);
std::optional<QDateTime> parse_statement_time(const QString &text);

} // namespace dk
