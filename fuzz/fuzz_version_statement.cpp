// The signed version statement on arbitrary bytes: as the envelope a site
// could serve, as the statement itself, and signed here with a key of the
// target's own (no input can forge a signature, so this is how the fields
// behind it are reached). Whatever is accepted must be within its bounds.
#include "core/upgrade/version_statement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool within_bounds(const dk::VersionStatement &s)
{
    if (s.version < 1 || s.version > dk::kMaxProgramVersion || s.size < 1 || s.size > dk::kMaxProgramBytes ||
        s.sha256.size() != 64 || s.urls.isEmpty() || s.urls.size() > dk::kMaxDownloadUrls || !(s.issued < s.expires))
        return false;
    for (const QUrl &u : s.urls) {
        if (u.scheme() != u"http" && u.scheme() != u"https")
            return false;
    }
    return s.page.isEmpty() || s.page.scheme() == u"http" || s.page.scheme() == u"https";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const dk::KeyPair key = dk::make_key_pair();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl base(QStringLiteral("http://site.example:1104/v/version.json"));
    dk::StatementPolicy policy;
    policy.trusted_keys = {key.public_key};
    policy.own_version = 248;
    policy.now = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

    (void)dk::check_statement(bytes, base, policy);
    (void)dk::parse_statement(bytes, QUrl(), nullptr);
    if (bytes.size() <= dk::kMaxEnvelopeBytes / 2) {
        const QByteArray envelope =
            dk::envelope_bytes(bytes, {{key.public_key, dk::sign_statement(bytes, key.secret_key)}});
        const dk::StatementCheck check = dk::check_statement(envelope, base, policy);
        if (check.outcome != dk::StatementCheck::Outcome::Refused && !within_bounds(check.statement))
            std::abort();
    }
    return 0;
}
