/*
 * Keeps one JPEG per player in the session's avatars folder and picks pictures for player and
 * lover places, falling back to files in the application folder. ensure_avatar compares the MD5 of
 * the cached file with the server's digest and, when they differ, sends a download request through
 * the Send callback. store_download handles the answer: it decodes the text, replaces the file in
 * one step and emits avatar_stored. Both folders are read from the session on each call.
 */
#include "core/account/avatar_cache.h"

#include "core/account/avatar_codec.h"
#include "core/account/player_names.h"
#include "core/net/wire_text.h"
#include "core/session/session_state.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace dk {

AvatarCache::AvatarCache(const SessionState &session, Send send, QObject *parent)
    : QObject(parent)
    , session_(session)
    , send_(std::move(send))
{
}

QString AvatarCache::avatar_file(const QString &player) const
{
    if (!usable_as_file_name(player) || session_.avatars_folder.isEmpty())
        return {};
    // Nothing is put between folder and name, so avatars_folder is expected to end with a path
    // separator.
    return session_.avatars_folder + player + QStringLiteral(".jpg");
}

bool AvatarCache::has_avatar_file(const QString &player) const
{
    const QString file = avatar_file(player);
    return !file.isEmpty() && QFileInfo::exists(file);
}

QString AvatarCache::default_picture(QStringView file_name) const
{
    return session_.application_folder + file_name.toString();
}

QString AvatarCache::player_picture(const QString &player) const
{
    if (player.isEmpty() || is_empty_marker(player))
        return default_picture(u"dnpa.jpg");
    return has_avatar_file(player) ? avatar_file(player) : default_picture(u"dpa.jpg");
}

QString AvatarCache::lover_picture(const QString &lover) const
{
    if (lover.isEmpty() || is_empty_marker(lover))
        return default_picture(u"dnla.jpg");
    return has_avatar_file(lover) ? avatar_file(lover) : default_picture(u"dla.jpg");
}

void AvatarCache::request_download(const QString &player)
{
    // Without a Send callback, requests are dropped.
    if (send_)
        send_(request_line(u"qz_download_avatar&", {player}));
}

bool AvatarCache::holds_avatar(const QString &player, const QString &digest) const
{
    QFile file(avatar_file(player));
    // A missing or unreadable file counts as not held. The digest is compared exactly, as
    // upper-case hex.
    return file.open(QIODevice::ReadOnly) && md5_digest(file.readAll()) == digest;
}

void AvatarCache::ensure_avatar(const QString &player, const QString &digest)
{
    // An empty or marker digest requests nothing and leaves any cached file as it is.
    if (is_empty_marker(digest) || digest.isEmpty() || !usable_as_file_name(player))
        return;
    if (!holds_avatar(player, digest))
        request_download(player);
}

QString AvatarCache::store_download(const QString &line)
{
    const QString player = tagged_value(line, u"player_name");
    const QString text = tagged_value(line, u"avatar");
    const QString file = avatar_file(player);
    // The name comes from the answer, so it passes through avatar_file's rule before anything is
    // written.
    if (file.isEmpty() || text.isEmpty())
        return {};
    const QByteArray bytes = decode_avatar_text(text);
    // Text whose first character is outside the alphabet decodes to nothing and is dropped.
    if (bytes.isEmpty())
        return {};
    // Written whole or not at all, so a view never loads half a picture.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    Q_EMIT avatar_stored(player);
    return player;
}

} // namespace dk
