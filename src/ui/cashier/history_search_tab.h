#pragma once

#include "core/cashier/history_search.h"
#include "ui/ui_context.h"

#include <QList>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace dk {

class SearchSortProxy;
class SearchTableModel;
class StatusPanels;

// One history tab of the cashier: the period, the Search button, the
// information label shown during rounds, the grid over the kind's dataset,
// the detail labels of some kinds and the status bar with the totals. Every
// kind is this one class, configured from the kind's table.
class HistorySearchTab : public QWidget {
    Q_OBJECT
public:
    HistorySearchTab(UiContext &ctx, SearchKind kind, QWidget *parent = nullptr);

    SearchKind kind() const { return kind_; }
    // When the window is shown: an empty dataset starts again from today.
    void reset_if_empty();
    // The selected rows' shown columns, one line each, as Ctrl+C copies them.
    QString selected_rows_text() const;

    QDateEdit *dtpk_date_start = nullptr;
    QDateEdit *dtpk_date_end = nullptr;
    QPushButton *btn_search = nullptr;
    QLabel *lbl_search_info = nullptr;
    QTableView *dbg = nullptr;
    SearchTableModel *cds_tmp = nullptr;
    StatusPanels *sb = nullptr;
    // The detail panel and its labels (absent for most kinds).
    QWidget *pnl_additional_fields = nullptr;
    QList<QLabel *> detail_labels;

private:
    void search_clicked();
    void show_result();
    void show_details();
    void show_search_state();

    UiContext &ctx_;
    SearchKind kind_;
    SearchSortProxy *proxy_ = nullptr;
};

} // namespace dk
