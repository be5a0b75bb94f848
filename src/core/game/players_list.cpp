#include "core/game/players_list.h"

#include <algorithm>
#include <vector>

namespace dk {

bool leader_order_before(const PlayerEntry &a, const PlayerEntry &b)
{
    if (a.balance != b.balance)
        return a.balance > b.balance;
    const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    if (c != 0)
        return c > 0;
    return a.name > b.name;
}

int PlayersList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant PlayersList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const PlayerEntry &e = entries_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return entry_text(e);
    case Qt::UserRole: return e.name;
    case Qt::UserRole + 1: return e.balance;
    default: return {};
    }
}

QString PlayersList::entry_text(const PlayerEntry &e)
{
    return e.name + u'-' + QString::number(e.balance);
}

void PlayersList::rebuild_index() const
{
    index_.clear();
    index_.reserve(entries_.size());
    qsizetype live = 0;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed)
            continue;
        ++live;
        if (!index_.contains(entries_[i].name))
            index_.insert(entries_[i].name, i);
    }
    has_duplicates_ = index_.size() != live;
    index_valid_ = true;
}

qsizetype PlayersList::index_of(const QString &name) const
{
    if (!index_valid_)
        rebuild_index();
    return index_.value(name, -1);
}

void PlayersList::begin_batch()
{
    if (batch_depth_++ == 0)
        batch_dirty_ = false;
}

void PlayersList::end_batch()
{
    if (batch_depth_ == 0 || --batch_depth_ > 0)
        return;
    compact();
    if (batch_dirty_) {
        // One reset for the whole broadcast: the view repaints once.
        beginResetModel();
        endResetModel();
    }
}

void PlayersList::compact()
{
    if (removed_in_batch_ == 0)
        return;
    entries_.removeIf([](const PlayerEntry &e) { return e.removed; });
    removed_in_batch_ = 0;
    index_valid_ = false;
}

void PlayersList::changed_at(qsizetype row)
{
    if (batch_depth_ > 0) {
        batch_dirty_ = true;
        return;
    }
    const QModelIndex i = index(int(row));
    Q_EMIT dataChanged(i, i);
}

void PlayersList::append(const QString &name, qint64 balance)
{
    if (index_valid_) {
        if (index_.contains(name))
            has_duplicates_ = true;
        else
            index_.insert(name, entries_.size());
    }
    if (batch_depth_ > 0) {
        entries_.append({name, balance});
        batch_dirty_ = true;
        return;
    }
    beginInsertRows({}, int(entries_.size()), int(entries_.size()));
    entries_.append({name, balance});
    endInsertRows();
}

void PlayersList::set_balance(const QString &name, qint64 balance)
{
    const qsizetype i = index_of(name);
    if (i < 0) {
        append(name, balance);
        return;
    }
    entries_[i].balance = balance;
    changed_at(i);
}

bool PlayersList::remove(const QString &name)
{
    const qsizetype i = index_of(name);
    if (i < 0)
        return false;
    if (batch_depth_ > 0) {
        // Leave a hole so every other index stays right; the batch's end
        // closes the holes in one pass.
        entries_[i].removed = true;
        ++removed_in_batch_;
        batch_dirty_ = true;
        if (has_duplicates_)
            index_valid_ = false;
        else
            index_.remove(name);
        return true;
    }
    beginRemoveRows({}, int(i), int(i));
    entries_.removeAt(i);
    endRemoveRows();
    index_valid_ = false;
    return true;
}

void PlayersList::clear()
{
    replace_all({});
}

void PlayersList::replace_all(QList<PlayerEntry> entries)
{
    // The index learns about repeated names when it is rebuilt.
    has_duplicates_ = false;
    removed_in_batch_ = 0;
    if (batch_depth_ > 0) {
        entries_ = std::move(entries);
        index_valid_ = false;
        batch_dirty_ = true;
        return;
    }
    beginResetModel();
    entries_ = std::move(entries);
    index_valid_ = false;
    endResetModel();
}

void PlayersList::prepare_index() const
{
    if (!index_valid_)
        rebuild_index();
}

void PlayersList::sort_for_leaders()
{
    compact();
    // Fold every name once; a sort of thousands of equal balances (every
    // player at the start balance) then compares plain text.
    struct Key {
        qint64 balance;
        QString folded;
        qsizetype row;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(entries_.size()));
    for (qsizetype i = 0; i < entries_.size(); ++i)
        keys.push_back({entries_[i].balance, entries_[i].name.toCaseFolded(), i});
    const QList<PlayerEntry> &e = entries_;
    std::sort(keys.begin(), keys.end(), [&e](const Key &a, const Key &b) {
        if (a.balance != b.balance)
            return a.balance > b.balance;
        if (a.folded != b.folded)
            return a.folded > b.folded;
        if (e[a.row].name != e[b.row].name)
            return e[a.row].name > e[b.row].name;
        return a.row < b.row;
    });
    bool moved = false;
    QList<PlayerEntry> sorted;
    sorted.reserve(entries_.size());
    for (qsizetype i = 0; i < qsizetype(keys.size()); ++i) {
        moved = moved || keys[std::size_t(i)].row != i;
        sorted.append(entries_[keys[std::size_t(i)].row]);
    }
    if (!moved)
        return;
    // The names stay the same: move their places in the index instead of
    // hashing every name again.
    const bool keep_index = index_valid_ && !has_duplicates_;
    replace_all(std::move(sorted));
    if (keep_index) {
        for (qsizetype i = 0; i < entries_.size(); ++i)
            index_[entries_[i].name] = i;
        index_valid_ = true;
    }
}

} // namespace dk
