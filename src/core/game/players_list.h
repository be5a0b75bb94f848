#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringView>

#include <unordered_map>

namespace dk {

struct PlayerEntry {
    QString name;
    qint64 balance = 0;
    bool removed = false; // a place left by a removal inside a batch
    // The name case-folded once, for the leader order's ties.
    QString folded = name.toCaseFolded();
    // Changed since the views last heard of it.
    bool repaint = false;
    // Appended or given a new balance since the last leader sort: every
    // entry without this flag stands in leader order among the others.
    bool resort = true;
};

// The leader order: balance descending; equal balances put the name that
// sorts later (ignoring letter case) first. Names equal but for letter case
// fall back to the exact text, so the order never depends on arrival.
bool leader_order_before(const PlayerEntry &a, const PlayerEntry &b);

// One room's players with their balances, shown as "name-balance" lines.
// Views hear of each change as it is: a changed balance repaints its row, an
// arrival inserts one, a departure removes one, and the leader sort moves the
// rows (a layout change that keeps the views' selection and scroll place).
// Callers group a broadcast's changes between begin_batch and end_batch, and
// the views hear of them once, when the batch ends. Names are found through
// an index, and the leader sort re-places only the entries that changed, so a
// broadcast costs what it changes rather than the room's size.
class PlayersList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PlayersList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Outside a batch these are the rows the views show. Inside one they may
    // still hold the places of entries removed in the batch (`removed`), and
    // entries the views have not been told of yet.
    const QList<PlayerEntry> &entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const PlayerEntry &at(qsizetype i) const { return entries_.at(i); }

    // -1 when no entry has that name (exact match); the first one otherwise.
    qsizetype index_of(QStringView name) const;
    qsizetype index_of(const QString &name) const { return index_of(QStringView(name)); }
    bool contains(QStringView name) const { return index_of(name) >= 0; }
    bool contains(const QString &name) const { return index_of(name) >= 0; }

    void append(const QString &name, qint64 balance);
    // Sets the first entry of that name, or appends one.
    void set_balance(QStringView name, qint64 balance);
    void set_balance(const QString &name, qint64 balance) { set_balance(QStringView(name), balance); }
    // The same for the entry at an index from index_of, found once.
    void set_balance_at(qsizetype index, qint64 balance);
    bool remove(QStringView name);
    bool remove(const QString &name) { return remove(QStringView(name)); }
    void clear();
    void replace_all(QList<PlayerEntry> entries);

    // Builds the name index now rather than at the next look-up.
    void prepare_index() const;

    // Puts the entries in the leader order (leader_order_before). Only the
    // entries appended or changed since the last sort are placed anew.
    void sort_for_leaders();

    void begin_batch();
    void end_batch();

    static QString entry_text(const PlayerEntry &e);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(QStringView s) const noexcept { return qHash(s); }
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    using NameIndex = std::unordered_map<QString, qsizetype, NameHash, NameEqual>;

    void rebuild_index() const;
    // Tells the views what changed since they last heard: removed rows,
    // appended rows, repainted rows.
    void publish();
    void publish_removals();
    void reorder(const QList<qsizetype> &order);

    QList<PlayerEntry> entries_;
    mutable NameIndex index_;
    mutable bool index_valid_ = true;
    mutable bool has_duplicates_ = false;
    // The rows the views know (rowCount); entries past it are news to them.
    qsizetype known_rows_ = 0;
    qsizetype removed_pending_ = 0;
    qsizetype repaint_pending_ = 0;
    qsizetype resort_pending_ = 0;
    int batch_depth_ = 0;
};

} // namespace dk
