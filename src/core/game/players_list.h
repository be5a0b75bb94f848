#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace dk {

struct PlayerEntry {
    QString name;
    qint64 balance = 0;
};

// One room's players with their balances, shown as "name-balance" lines.
// Views update once per broadcast: callers group their changes between
// begin_batch and end_batch, and the model resets the view once.
class PlayersList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<PlayerEntry> &entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const PlayerEntry &at(qsizetype i) const { return entries_.at(i); }

    // -1 when no entry has that name (exact match).
    qsizetype index_of(const QString &name) const;
    bool contains(const QString &name) const { return index_of(name) >= 0; }

    void append(const QString &name, qint64 balance);
    // Sets the first entry of that name, or appends one.
    void set_balance(const QString &name, qint64 balance);
    bool remove(const QString &name);
    void clear();
    void replace_all(QList<PlayerEntry> entries);

    void begin_batch();
    void end_batch();

    static QString entry_text(const PlayerEntry &e);

private:
    void changed_at(qsizetype row);
    QList<PlayerEntry> entries_;
    int batch_depth_ = 0;
    bool batch_dirty_ = false;
};

} // namespace dk
