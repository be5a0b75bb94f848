#pragma once

#include "core/cashier/history_search.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace dk {

// The read-only grid of one history search: the kind's columns over the rows
// of its dataset. One class serves every kind; the kind's table configures it.
class SearchTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SearchTableModel(SearchKind kind, QObject *parent = nullptr);

    SearchKind kind() const { return kind_; }
    // Replaces every row at once (the grid repaints once).
    void set_rows(QList<QStringList> rows);
    const QList<QStringList> &rows() const { return rows_; }
    // The whole dataset row (every field, shown or not) of a model row.
    const QStringList *row(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SearchKind kind_;
    const SearchKindSpec &spec_;
    QList<QStringList> rows_;
};

// Sorting by a clicked header: numbers (also "12.5 tokens") by value, other
// texts as text. Unsorted it keeps the dataset's own order.
class SearchSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace dk
