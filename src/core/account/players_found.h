#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace dk {

// One player of a search result, every value as the server sent it.
struct FoundPlayer {
    QString id; // the row number 1, 2, ... given by the client
    QString player_name;
    QString player_avatar_hash; // the avatar digest, or the empty marker
    QString fans;
    QString last_seen;
};

// The search results of the lover tab ("cds_tmp_players") as a read-only
// table: the columns "Id", "Player Name", "Fans" and "Last Seen".
class PlayersFound : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PlayersFound(QObject *parent = nullptr);

    // Replaces every row; the ids become 1, 2, 3 in the given order.
    void assign(QList<FoundPlayer> players);
    void clear() { assign({}); }
    bool isEmpty() const { return players_.isEmpty(); }
    // The row, or nullptr outside the rows.
    const FoundPlayer *at(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<FoundPlayer> players_;
};

} // namespace dk
