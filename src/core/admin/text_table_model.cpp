/*
 * Holds a fixed list of named, titled columns and a list of text rows, and serves them to Qt views
 * as a flat read-only table. set_rows swaps all rows inside one model reset, and value reads a
 * cell by its field name.
 */
#include "core/admin/text_table_model.h"

namespace dk {

TextTableModel::TextTableModel(QList<Field> fields, QObject *parent)
    : QAbstractTableModel(parent)
    , fields_(std::move(fields))
{
}

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const QStringList &row = rows_.at(index.row());
    // A row shorter than the field list shows empty cells for its missing columns instead of
    // reading past its end.
    return index.column() < row.size() ? row.at(index.column()) : QString();
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    return section >= 0 && section < fields_.size() ? fields_.at(section).title : QString();
}

void TextTableModel::set_rows(QList<QStringList> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString TextTableModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    for (qsizetype c = 0; c < fields_.size(); ++c) {
        // Fields are searched in order, so the first one with the name wins; a known field that a
        // short row lacks gives an empty text.
        if (fields_[c].name == field)
            return c < rows_[row].size() ? rows_[row][c] : QString();
    }
    return {};
}

} // namespace dk
