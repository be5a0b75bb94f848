/*
 * Shows one search kind's rows in a read-only grid through that kind's columns, and sorts them by
 * value where the cells hold numbers. The model keeps whole dataset rows and lets the spec's
 * column list pick which fields appear. spec_ refers to the static table entry, which lives for
 * the whole program. The proxy compares the cell texts that data() returns.
 */
#include "core/cashier/search_table_model.h"

#include "core/net/wire_values.h"

namespace dk {
namespace {

// The number a cell starts with ("12.5 tokens" is 12.5).
std::optional<double> leading_number(const QString &text)
{
    // Takes the text before the first space: "12.5 tokens" gives "12.5", and a text with no space
    // is used whole.
    return to_decimal(QStringView(text).left(text.indexOf(u' ') < 0 ? text.size() : text.indexOf(u' ')));
}

} // namespace

SearchTableModel::SearchTableModel(SearchKind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , kind_(kind)
    , spec_(search_kind(kind))
{
}

void SearchTableModel::set_rows(QList<QStringList> rows)
{
    // A full reset tells attached views to drop every row and reread them, instead of updating one
    // row at a time.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const QStringList *SearchTableModel::row(int index) const
{
    // Any index outside the rows, including -1 for no selection, gives nullptr.
    return index >= 0 && index < rows_.size() ? &rows_[index] : nullptr;
}

int SearchTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int SearchTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(spec_.columns.size());
}

QVariant SearchTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects cells outside the current rows or columns before anything is indexed.
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= spec_.columns.size())
        return {};
    // The tooltip repeats the cell's text, so cut-off values can still be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rows_[index.row()].value(spec_.columns[index.column()].field);
    return {};
}

QVariant SearchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < spec_.columns.size() ? QVariant(spec_.columns[section].title) : QVariant();
    return {};
}

bool SearchSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QString a = left.data().toString();
    const QString b = right.data().toString();
    const auto x = leading_number(a);
    const auto y = leading_number(b);
    // Two numbers compare by value, so "9 tokens" sorts before "12 tokens".
    if (x && y)
        return *x < *y;
    // A number sorts before any text such as "-" or a name.
    if (x || y)
        return bool(x); // numbers before texts
    // Two texts compare without regard to case.
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace dk
