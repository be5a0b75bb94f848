#include "core/game/players_list.h"

namespace dk {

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

qsizetype PlayersList::index_of(const QString &name) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name)
            return i;
    }
    return -1;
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
    if (batch_dirty_) {
        // One reset for the whole broadcast: the view repaints once.
        beginResetModel();
        endResetModel();
    }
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
        entries_.removeAt(i);
        batch_dirty_ = true;
        return true;
    }
    beginRemoveRows({}, int(i), int(i));
    entries_.removeAt(i);
    endRemoveRows();
    return true;
}

void PlayersList::clear()
{
    replace_all({});
}

void PlayersList::replace_all(QList<PlayerEntry> entries)
{
    if (batch_depth_ > 0) {
        entries_ = std::move(entries);
        batch_dirty_ = true;
        return;
    }
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

} // namespace dk
