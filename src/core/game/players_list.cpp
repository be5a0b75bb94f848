#include "core/game/players_list.h"

#include <algorithm>
#include <utility>

namespace dk {

namespace {

// More separate stretches of departures than this in one broadcast and the
// views are better off reading the list anew.
constexpr qsizetype kMaxRemovedStretches = 32;

// The leader order on the cached folded names.
int compare_for_leaders(const PlayerEntry &a, const PlayerEntry &b)
{
    if (a.balance != b.balance)
        return a.balance > b.balance ? -1 : 1;
    if (a.folded != b.folded)
        return a.folded > b.folded ? -1 : 1;
    if (a.name != b.name)
        return a.name > b.name ? -1 : 1;
    return 0;
}

} // namespace

bool leader_order_before(const PlayerEntry &a, const PlayerEntry &b)
{
    if (a.balance != b.balance)
        return a.balance > b.balance;
    const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    if (c != 0)
        return c > 0;
    return a.name > b.name;
}

PlayersList::PlayersList(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PlayersList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(known_rows_);
}

QVariant PlayersList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= known_rows_ || index.row() >= entries_.size())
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
    index_.reserve(std::size_t(entries_.size()));
    qsizetype live = 0;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed)
            continue;
        ++live;
        index_.try_emplace(entries_[i].name, i);
    }
    has_duplicates_ = qsizetype(index_.size()) != live;
    index_valid_ = true;
}

qsizetype PlayersList::index_of(QStringView name) const
{
    if (!index_valid_)
        rebuild_index();
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

void PlayersList::prepare_index() const
{
    if (!index_valid_)
        rebuild_index();
}

void PlayersList::begin_batch()
{
    ++batch_depth_;
}

void PlayersList::end_batch()
{
    if (batch_depth_ == 0 || --batch_depth_ > 0)
        return;
    publish();
}

void PlayersList::append(const QString &name, qint64 balance)
{
    if (index_valid_) {
        if (!index_.try_emplace(name, entries_.size()).second)
            has_duplicates_ = true;
    }
    entries_.append(PlayerEntry{name, balance});
    if (batch_depth_ == 0)
        publish();
}

void PlayersList::set_balance(QStringView name, qint64 balance)
{
    const qsizetype i = index_of(name);
    if (i < 0) {
        append(name.toString(), balance);
        return;
    }
    set_balance_at(i, balance);
}

void PlayersList::set_balance_at(qsizetype i, qint64 balance)
{
    if (i < 0 || i >= entries_.size())
        return;
    PlayerEntry &e = entries_[i];
    if (e.balance == balance)
        return;
    e.balance = balance;
    e.resort = true;
    if (i < known_rows_ && !e.repaint) {
        e.repaint = true;
        ++repaint_pending_;
    }
    if (batch_depth_ == 0)
        publish();
}

bool PlayersList::remove(QStringView name)
{
    const qsizetype i = index_of(name);
    if (i < 0)
        return false;
    // Leave a hole so every other index stays right; the views hear of the
    // holes, and the list closes them, when the batch ends.
    PlayerEntry &e = entries_[i];
    e.removed = true;
    if (e.repaint) {
        e.repaint = false;
        --repaint_pending_;
    }
    ++removed_pending_;
    if (has_duplicates_)
        index_valid_ = false;
    else
        index_.erase(index_.find(name));
    if (batch_depth_ == 0)
        publish();
    return true;
}

void PlayersList::clear()
{
    replace_all({});
}

void PlayersList::replace_all(QList<PlayerEntry> entries)
{
    // A new list: the views read it anew, and its order is unknown.
    beginResetModel();
    entries_ = std::move(entries);
    for (PlayerEntry &e : entries_) {
        e.removed = false;
        e.repaint = false;
        e.resort = true;
    }
    known_rows_ = entries_.size();
    removed_pending_ = 0;
    repaint_pending_ = 0;
    index_valid_ = false;
    has_duplicates_ = false;
    endResetModel();
}

void PlayersList::publish_removals()
{
    // The stretches of holes among the rows the views know, last first so
    // that the rows before each stay where the views have them.
    QList<std::pair<qsizetype, qsizetype>> stretches;
    for (qsizetype i = known_rows_ - 1; i >= 0; --i) {
        if (!entries_[i].removed)
            continue;
        if (!stretches.isEmpty() && stretches.last().first == i + 1)
            stretches.last().first = i;
        else
            stretches.append({i, i});
    }
    if (stretches.size() > kMaxRemovedStretches) {
        beginResetModel();
        entries_.removeIf([](const PlayerEntry &e) { return e.removed; });
        known_rows_ = entries_.size();
        endResetModel();
    } else {
        for (const auto &[first, last] : std::as_const(stretches)) {
            beginRemoveRows({}, int(first), int(last));
            entries_.remove(first, last - first + 1);
            known_rows_ -= last - first + 1;
            endRemoveRows();
        }
        // Holes among entries the views have not heard of yet go silently.
        const auto news = entries_.begin() + known_rows_;
        entries_.erase(std::remove_if(news, entries_.end(), [](const PlayerEntry &e) { return e.removed; }),
                       entries_.end());
    }
    removed_pending_ = 0;
    // The rows after each hole moved up.
    index_valid_ = false;
}

void PlayersList::publish()
{
    if (removed_pending_ > 0)
        publish_removals();
    const qsizetype known = known_rows_;
    if (entries_.size() > known_rows_) {
        beginInsertRows({}, int(known_rows_), int(entries_.size() - 1));
        known_rows_ = entries_.size();
        endInsertRows();
    }
    if (repaint_pending_ > 0) {
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < known; ++i) {
            PlayerEntry &e = entries_[i];
            if (!e.repaint)
                continue;
            e.repaint = false;
            if (first < 0)
                first = i;
            last = i;
        }
        repaint_pending_ = 0;
        if (first >= 0)
            Q_EMIT dataChanged(index(int(first)), index(int(last)), {Qt::DisplayRole, Qt::UserRole + 1});
    }
}

void PlayersList::sort_for_leaders()
{
    // The views first hear of everything so far, so that the sort moves
    // rows they know.
    publish();
    const qsizetype n = entries_.size();
    QList<qsizetype> settled, moved;
    for (qsizetype i = 0; i < n; ++i)
        (entries_[i].resort ? moved : settled).append(i);
    if (moved.isEmpty())
        return;
    // The balances sit beside the rows, so most comparisons read no entry;
    // ties between equal entries keep their rows, so the order never
    // depends on how the sort goes about it.
    struct Key {
        qint64 balance;
        qsizetype row;
    };
    auto before = [this](const Key &a, const Key &b) {
        if (a.balance != b.balance)
            return a.balance > b.balance;
        const int c = compare_for_leaders(entries_[a.row], entries_[b.row]);
        return c != 0 ? c < 0 : a.row < b.row;
    };
    auto keys_of = [this](const QList<qsizetype> &rows) {
        QList<Key> keys;
        keys.reserve(rows.size());
        for (qsizetype r : rows)
            keys.append({entries_[r].balance, r});
        return keys;
    };
    QList<Key> sorted;
    if (moved.size() * 8 > n) {
        // Most of the room changed: sort it whole.
        sorted = keys_of(settled) + keys_of(moved);
        std::sort(sorted.begin(), sorted.end(), before);
    } else {
        // The settled entries are in order already: the changed ones are
        // sorted among themselves and merged in.
        QList<Key> changed = keys_of(moved);
        std::sort(changed.begin(), changed.end(), before);
        const QList<Key> stay = keys_of(settled);
        sorted.resize(n);
        std::merge(stay.cbegin(), stay.cend(), changed.cbegin(), changed.cend(), sorted.begin(), before);
    }
    QList<qsizetype> order;
    order.reserve(n);
    for (const Key &k : std::as_const(sorted))
        order.append(k.row);
    for (PlayerEntry &e : entries_)
        e.resort = false;
    reorder(order);
}

void PlayersList::reorder(const QList<qsizetype> &order)
{
    const qsizetype n = entries_.size();
    bool moves = false;
    for (qsizetype i = 0; i < n && !moves; ++i)
        moves = order[i] != i;
    if (!moves)
        return;

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // new_row[old]
    QList<qsizetype> new_row(n);
    for (qsizetype i = 0; i < n; ++i)
        new_row[order[i]] = i;
    QList<PlayerEntry> sorted;
    sorted.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        sorted.append(std::move(entries_[order[i]]));
    entries_ = std::move(sorted);

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to.append(i.row() >= 0 && i.row() < n ? index(int(new_row[i.row()])) : QModelIndex());
    changePersistentIndexList(from, to);

    // The names stay the same: their places move in the index without
    // hashing any name again. Of repeated names the index holds the first,
    // which the sort may have changed.
    if (index_valid_ && !has_duplicates_) {
        for (auto &[name, row] : index_)
            row = new_row[row];
    } else {
        index_valid_ = false;
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace dk
