#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

namespace dk {

// The pictures a window's player places show, each decoded once while its
// file stays the same: the leaders of a full room change every round, and
// every change read and decoded its pictures anew. Holds a few dozen, the
// longest unused going first.
class PictureCache {
public:
    // The picture of a JPEG file; a null image when the file is missing or
    // broken.
    QImage picture(const QString &path);
    // A file that was just written anew.
    void forget(const QString &path) { entries_.remove(path); }

    static constexpr int kCapacity = 48;

private:
    struct Entry {
        QImage image;
        QDateTime modified;
        qint64 size = -1;
        quint64 used = 0;
    };
    QHash<QString, Entry> entries_;
    quint64 clock_ = 0;
};

} // namespace dk
