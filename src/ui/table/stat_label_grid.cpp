/*
 * Builds a grid of count labels, one column block per stat group, and updates them from an array
 * of counts. The constructor titles each block with the group heading, places its labels 19 to a
 * column and records each label in labels_ under its code. set_counts then walks every code below
 * kBetCount and uses labels_ at that code, so every code must have been given a label by the
 * groups.
 */
#include "ui/table/stat_label_grid.h"

#include "core/table/stat_labels.h"
#include "ui/table/label_colour.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk {
namespace {

// Label i of a group goes to row i % 19 and column i / 19; for example, label 40 lands in row 2,
// column 2.
constexpr int kRowsPerColumn = 19;

} // namespace

StatLabelGrid::StatLabelGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stat_labels"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x10, 0x30, 0x1c));
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(16);
    QFont heading_font = font();
    heading_font.setBold(true);
    for (const StatGroup &group : stat_groups()) {
        auto *column = new QVBoxLayout;
        auto *heading = new QLabel(group.heading, this);
        heading->setFont(heading_font);
        column->addWidget(heading);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(1);
        for (qsizetype i = 0; i < group.labels.size(); ++i) {
            const StatLabelSpec &spec = group.labels[i];
            auto *l = new QLabel(stat_caption(spec.title, 0), this);
            l->setObjectName(spec.name);
            // The tooltip keeps the bare title, because set_counts rebuilds the caption from it;
            // changing the tooltip changes the caption.
            l->setToolTip(spec.title);
            l->setProperty("tag", 0);
            labels_[std::size_t(spec.code)] = l;
            grid->addWidget(l, int(i % kRowsPerColumn), int(i / kRowsPerColumn));
        }
        column->addLayout(grid);
        column->addStretch();
        row->addLayout(column);
    }
}

void StatLabelGrid::set_counts(const std::array<int, kBetCount> &counts, bool highlight)
{
    for (int code = 0; code < kBetCount; ++code) {
        QLabel *l = labels_[std::size_t(code)];
        const int count = counts[std::size_t(code)];
        // The caption is rewritten only when the count changed or the text is empty, which avoids
        // needless setText calls on repeated updates.
        if (l->property("tag").toInt() != count || l->text().isEmpty()) {
            l->setProperty("tag", count);
            l->setText(stat_caption(l->toolTip(), count));
        }
        // With highlight off, the colour is left as it was, not reset to white.
        if (highlight)
            set_label_text_colour(l, count > 0 ? QColor(Qt::yellow) : QColor(Qt::white));
    }
}

} // namespace dk
