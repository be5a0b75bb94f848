#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace dk {

// Whom every player the client has heard of (since the last reset) loves.
// Holds at most kCapacity players; when full, a new player is not recorded
// and look-ups for it answer "no lover", which only costs a missing lover
// picture until the next game resets the directory.
class LoverDirectory {
public:
    static constexpr int kCapacity = 9999;

    void reset();
    // Replaces the lover of a known player, else records a new one.
    // Returns false when the directory is full and the player is new.
    bool record(const QString &player, const QString &lover);
    // The lover, or the empty marker when the player is not recorded.
    QString look_up(const QString &player) const;
    int size() const { return int(order_.size()); }

private:
    QHash<QString, QString> lovers_;
    QList<QString> order_;
};

} // namespace dk
