#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace dk {

struct PlayerEntry {
    QString name;
    qint64 balance = 0;
    bool removed = false; // a place left by a removal inside a batch
};

// The leader order: balance descending; equal balances put the name that
// sorts later (ignoring letter case) first. Names equal but for letter case
// fall back to the exact text, so the order never depends on arrival.
bool leader_order_before(const PlayerEntry &a, const PlayerEntry &b);

// One room's players with their balances, shown as "name-balance" lines.
// Views update once per broadcast: callers group their changes between
// begin_batch and end_batch, and the model resets the view once. Names are
// found through an index, so a broadcast of a thousand records stays linear.
class PlayersList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Outside a batch these are the rows the views show. Inside one they may
    // still hold the places of entries removed in the batch (`removed`).
    const QList<PlayerEntry> &entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const PlayerEntry &at(qsizetype i) const { return entries_.at(i); }

    // -1 when no entry has that name (exact match); the first one otherwise.
    qsizetype index_of(const QString &name) const;
    bool contains(const QString &name) const { return index_of(name) >= 0; }

    void append(const QString &name, qint64 balance);
    // Sets the first entry of that name, or appends one.
    void set_balance(const QString &name, qint64 balance);
    bool remove(const QString &name);
    void clear();
    void replace_all(QList<PlayerEntry> entries);

    // Builds the name index now rather than at the next look-up.
    void prepare_index() const;

    // Puts the entries in the leader order (leader_order_before).
    void sort_for_leaders();

    void begin_batch();
    void end_batch();

    static QString entry_text(const PlayerEntry &e);

private:
    void changed_at(qsizetype row);
    void rebuild_index() const;
    void compact();

    QList<PlayerEntry> entries_;
    mutable QHash<QString, qsizetype> index_;
    mutable bool index_valid_ = true;
    mutable bool has_duplicates_ = false;
    qsizetype removed_in_batch_ = 0;
    int batch_depth_ = 0;
    bool batch_dirty_ = false;
};

} // namespace dk
