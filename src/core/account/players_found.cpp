/*
 * Keeps the search results as a list of FoundPlayer and serves them to views as a four-column
 * read-only table; assign replaces the whole list at once.
 */
#include "core/account/players_found.h"

namespace dk {
namespace {

constexpr const char16_t *kColumns[] = {u"Id", u"Player Name", u"Fans", u"Last Seen"};

} // namespace

PlayersFound::PlayersFound(QObject *parent)
    : QAbstractTableModel(parent)
{
    setObjectName(QStringLiteral("cds_tmp_players"));
}

void PlayersFound::assign(QList<FoundPlayer> players)
{
    // The model reset tells attached views to drop every old index before the list is swapped.
    beginResetModel();
    players_ = std::move(players);
    // Ids are renumbered from the list position, whatever the incoming id held: the third player
    // gets "3".
    for (qsizetype k = 0; k < players_.size(); ++k)
        players_[k].id = QString::number(k + 1);
    endResetModel();
}

const FoundPlayer *PlayersFound::at(int row) const
{
    return row >= 0 && row < players_.size() ? &players_[row] : nullptr;
}

int PlayersFound::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(players_.size());
}

int PlayersFound::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant PlayersFound::data(const QModelIndex &index, int role) const
{
    const FoundPlayer *p = at(index.row());
    // Only display and accessible-text roles carry values; an out-of-range row gives an empty
    // variant.
    if (!p || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (index.column()) {
    case 0: return p->id;
    case 1: return p->player_name;
    case 2: return p->fans;
    case 3: return p->last_seen;
    default: return {};
    }
}

QVariant PlayersFound::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(std::size(kColumns)))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf16(kColumns[section]);
}

} // namespace dk
