#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace dk {

// A read-only grid's data: named text fields, each with the title its column
// shows, and rows of texts in field order. The rows are replaced as a whole,
// so a grid repaints once per response.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Field {
        QString name;
        QString title;
    };

    explicit TextTableModel(QList<Field> fields, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void set_rows(QList<QStringList> rows);
    // The text of a field in a row; "" past the end or for an unknown field.
    QString value(int row, const QString &field) const;

private:
    QList<Field> fields_;
    QList<QStringList> rows_;
};

} // namespace dk
