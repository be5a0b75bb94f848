/*
 * Caches decoded JPEG pictures by path. An entry is reused only while the file's modification time
 * and size match those it was loaded with. A full cache evicts the entry with the oldest use
 * stamp.
 */
#include "ui/game/picture_cache.h"

#include "ui/widgets/picture.h"

#include <QFileInfo>

#include <algorithm>

namespace dk {

QImage PictureCache::picture(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // A new download replaces a player's file: its time or size tells.
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto it = entries_.find(path);
    if (it != entries_.end() && it->modified == modified && it->size == size) {
        it->used = ++clock_;
        return it->image;
    }
    const QImage image = load_jpeg_picture(path);
    // A failed decode also drops any stale entry, so the next call tries the file again.
    if (image.isNull()) {
        entries_.remove(path);
        return {};
    }
    // Only a new path evicts; a known path is overwritten by insert, so the count stays at
    // kCapacity or below.
    if (it == entries_.end() && entries_.size() >= kCapacity) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                             [](const Entry &a, const Entry &b) { return a.used < b.used; });
        entries_.erase(oldest);
    }
    entries_.insert(path, Entry{image, modified, size, ++clock_});
    return image;
}

} // namespace dk
