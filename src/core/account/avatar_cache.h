#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>

namespace dk {

class SessionState;

// The local cache of avatar pictures, one JPEG per player in the avatars
// folder, kept in step with the server by comparing MD5 digests; and the
// rule that picks a picture for a player or lover place.
class AvatarCache : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const QString &request)>;

    AvatarCache(const SessionState &session, Send send, QObject *parent = nullptr);

    // The avatar file of a player; "" for a name that is not usable as a file
    // name (player_names.h), so a server-sent name never leaves the folder.
    QString avatar_file(const QString &player) const;
    bool has_avatar_file(const QString &player) const;

    // Picture rules: a player place shows the avatar file, else "dpa.jpg";
    // an empty place (no name or the empty marker) "dnpa.jpg"; a lover place
    // "dnla.jpg" without a lover, else the lover's file, else "dla.jpg".
    QString player_picture(const QString &player) const;
    QString lover_picture(const QString &lover) const;
    QString default_picture(QStringView file_name) const; // application folder + name

    // Whether the player's avatar file exists with exactly this digest.
    bool holds_avatar(const QString &player, const QString &digest) const;
    // Asks the server for the player's avatar when the digest is not the
    // empty marker and the file is missing or differs.
    void ensure_avatar(const QString &player, const QString &digest);
    void request_download(const QString &player);

    // Handles "qz_download_avatar_responce": writes the decoded picture.
    // Returns the player name stored, or "" when nothing was written.
    QString store_download(const QString &line);

Q_SIGNALS:
    void avatar_stored(const QString &player);

private:
    const SessionState &session_;
    Send send_;
};

} // namespace dk
