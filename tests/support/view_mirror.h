#pragma once

// What a view knows of a list model, learnt from the model's signals alone:
// inserted rows are read when they arrive, changed rows when the model says
// so, removed rows go, and a layout change moves the rows along their
// persistent indexes. A model that forgets to tell of a change leaves the
// mirror showing the old text, which rows() compared with fresh_rows() then
// shows.

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

#include <algorithm>

namespace dk::test {

class ViewMirror : public QObject {
public:
    explicit ViewMirror(QAbstractItemModel *model)
        : model_(model)
    {
        read_all();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            for (int r = first; r <= last; ++r)
                rows_.insert(r, {QPersistentModelIndex(model_->index(r, 0)), text(r)});
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { rows_.remove(first, last - first + 1); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
            for (int r = tl.row(); r <= br.row(); ++r)
                rows_[r].text = text(r);
        });
        connect(model, &QAbstractItemModel::layoutChanged, this, &ViewMirror::follow_places);
        connect(model, &QAbstractItemModel::rowsMoved, this, &ViewMirror::follow_places);
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            ++resets;
            read_all();
        });
    }

    // The rows as the view shows them.
    QStringList rows() const
    {
        QStringList out;
        for (const Row &r : rows_)
            out << r.text;
        return out;
    }
    // The rows as a view reading the model anew would show them.
    QStringList fresh_rows() const
    {
        QStringList out;
        for (int r = 0; r < model_->rowCount(); ++r)
            out << text(r);
        return out;
    }
    // Every row's persistent index still points at the row the view has it in.
    bool places_agree() const
    {
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            if (rows_[i].place.row() != i)
                return false;
        }
        return true;
    }

    int resets = 0;

private:
    struct Row {
        QPersistentModelIndex place;
        QString text;
    };

    QString text(int row) const { return model_->index(row, 0).data().toString(); }
    void read_all()
    {
        rows_.clear();
        for (int r = 0; r < model_->rowCount(); ++r)
            rows_.append({QPersistentModelIndex(model_->index(r, 0)), text(r)});
    }
    void follow_places()
    {
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) { return a.place.row() < b.place.row(); });
    }

    QAbstractItemModel *model_;
    QList<Row> rows_;
};

} // namespace dk::test
