#include "core/upgrade/version_info.h"

#include "core/upgrade/upgrade_settings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

namespace dk {

int program_version()
{
    return DK_PROGRAM_VERSION;
}

QString version_text(int version)
{
    return QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

std::optional<VersionInfo> parse_version_info(const QByteArray &json, const QUrl &base)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    VersionInfo info;
    info.version = o.value(u"version").toInt(0);
    info.size = o.value(u"size").toInteger(0);
    info.sha256 = o.value(u"sha256").toString().toLower().toLatin1();
    const QString url = o.value(u"url").toString();
    const QString page = o.value(u"page").toString();
    info.url = base.resolved(QUrl(url));
    if (!page.isEmpty())
        info.page = base.resolved(QUrl(page));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const bool web = info.url.scheme() == u"http" || info.url.scheme() == u"https";
    if (info.version <= 0 || info.size <= 0 || url.isEmpty() || !info.url.isValid() || !web ||
        !hex.match(QString::fromLatin1(info.sha256)).hasMatch())
        return std::nullopt;
    return info;
}

QString resolve_update_url(const UpgradeSettings &settings, const QString &settings_file)
{
    if (!settings.url.isEmpty())
        return settings.url;
    if (!settings_file.isEmpty() && QFileInfo::exists(settings_file)) {
        const QString stored =
            QSettings(settings_file, QSettings::IniFormat).value(QStringLiteral("UPGRADE/URL")).toString().trimmed();
        if (!stored.isEmpty())
            return stored;
    }
    return settings.default_url;
}

} // namespace dk
