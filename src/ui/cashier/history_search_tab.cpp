/*
 * Builds one history tab for a SearchKind: names(kind) gives its object names and
 * search_kind(kind) its caption, note and zero texts. Rows live in the SearchTableModel cds_tmp
 * and are shown through a SearchSortProxy, so the grid sorts without reordering the dataset. Any
 * row index taken from the view must therefore be mapped back through proxy_ before calling
 * cds_tmp->row. Search hands the period to the cashier handlers; their search_answered and
 * search_state_changed signals reach every tab, and each tab acts only on its own kind.
 * show_result loads the rows and totals, and show_details keeps the detail panel in step with the
 * current row.
 */
#include "ui/cashier/history_search_tab.h"

#include "core/cashier/cashier_handlers.h"
#include "core/cashier/cashier_texts.h"
#include "core/cashier/search_table_model.h"
#include "core/session/client_core.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/status_panels.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace dk {
namespace {

// The control names of each kind, in tab order.
struct SearchNames {
    const char16_t *tab;
    const char16_t *dates; // "dtpk_<dates>_date_start" and "..._end"
    const char16_t *button;
    const char16_t *info;
    const char16_t *grid;
    const char16_t *dataset;
    const char16_t *status_bar;
    // An empty string, not null, marks a kind without a panel; the constructor tests its first
    // character.
    const char16_t *details;      // the detail panel, or empty
    // At most two labels; an entry left out of the initializer is null and is skipped.
    const char16_t *labels[2];    // its labels (unused ones null)
};

// Indexes by the enum's value, so the rows below must stay in SearchKind order, and kind must lie
// in 0..kSearchKindCount-1.
const SearchNames &names(SearchKind kind)
{
    // Built once; the entries point at string literals with static storage, so the returned
    // reference stays valid for the program's life.
    static const SearchNames all[kSearchKindCount] = {
        {u"ts_deposits", u"deposits", u"btn_search_deposits", u"lbl_search_deposits_info", u"dbg_deposits",
         u"cds_tmp_deposits", u"sb_deposits", u"", {}},
        {u"ts_tickets", u"tickets", u"btn_search_tickets", u"lbl_search_tickets_info", u"dbg_tickets",
         u"cds_tmp_tickets", u"sb_tickets", u"pnl_tickets_additional_fields",
         {u"lbl_tickets_ticket_id", u"lbl_tickets_game_id"}},
        {u"ts_referrals", u"referrals", u"btn_search_referrals", u"lbl_search_referrals_info", u"dbg_referrals",
         u"cds_tmp_referrals", u"sb_referrals", u"", {}},
        {u"ts_referrals_earnings", u"referral_earnings", u"btn_search_referral_earnings",
         u"lbl_search_referrals_earnings_info", u"dbg_referral_earnings", u"cds_tmp_referral_earnings",
         u"sb_referrals_earnings", u"", {}},
        {u"ts_fans", u"fans", u"btn_search_fans", u"lbl_search_fans_info", u"dbg_fans", u"cds_tmp_fans", u"sb_fans",
         u"", {}},
        {u"ts_winnings", u"winnings", u"btn_search_winnings", u"lbl_search_winnings_info", u"dbg_winnings",
         u"cds_tmp_winnings", u"sb_winnings", u"pnl_winnings_additional_field", {u"lbl_winnings_game_id"}},
        {u"ts_withdraws", u"withdraws", u"btn_search_withdraws", u"lbl_search_withdraws_info", u"dbg_withdraws",
         u"cds_tmp_withdraws", u"sb_withdraws", u"pnl_withdraws_additional_fields",
         {u"lbl_currency_type", u"lbl_wallet_address"}},
    };
    return all[int(kind)];
}

// Turns a table literal into a QString.
QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

} // namespace

HistorySearchTab::HistorySearchTab(UiContext &ctx, SearchKind kind, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
    , kind_(kind)
{
    const SearchNames &n = names(kind);
    const SearchKindSpec &spec = search_kind(kind);
    setObjectName(text(n.tab));

    auto *period = new QHBoxLayout;
    auto *select = new QLabel(QStringLiteral("Select Period:"), this);
    auto *dash = new QLabel(QStringLiteral("---"), this);
    const QString dates = text(n.dates);
    // Both date edits get the same setup and start on today; the object names are built from the
    // dates stem, so "tickets" gives "dtpk_tickets_date_start" and "dtpk_tickets_date_end".
    for (auto [edit, end] : {std::pair{&dtpk_date_start, u"_date_start"}, std::pair{&dtpk_date_end, u"_date_end"}}) {
        *edit = new QDateEdit(QDate::currentDate(), this);
        (*edit)->setObjectName(QStringLiteral("dtpk_") + dates + text(end));
        (*edit)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*edit)->setCalendarPopup(true);
    }
    dtpk_date_start->setAccessibleName(QStringLiteral("Select Period: start"));
    dtpk_date_end->setAccessibleName(QStringLiteral("Select Period: end"));
    btn_search = new QPushButton(QStringLiteral("Search"), this);
    btn_search->setObjectName(text(n.button));
    btn_search->setToolTip(cashier_text::search_hint.toString());
    period->addWidget(select);
    period->addWidget(dtpk_date_start);
    period->addWidget(dash);
    period->addWidget(dtpk_date_end);
    period->addWidget(btn_search);
    period->addStretch(1);

    // The text is fixed here; show_search_state changes only whether the label is visible.
    lbl_search_info = new QLabel(cashier_text::search_unavailable.toString(), this);
    lbl_search_info->setObjectName(text(n.info));
    lbl_search_info->setWordWrap(true);
    lbl_search_info->setVisible(false);

    cds_tmp = new SearchTableModel(kind, this);
    cds_tmp->setObjectName(text(n.dataset));
    // The proxy sits between dataset and grid, so header sorting changes only the view order.
    proxy_ = new SearchSortProxy(this);
    proxy_->setSourceModel(cds_tmp);
    dbg = new QTableView(this);
    dbg->setObjectName(text(n.grid));
    dbg->setAccessibleName(spec.caption);
    dbg->setModel(proxy_);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Unsorted until the player clicks a header: the dataset's own order.
    dbg->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator section, so the indicator is
    // cleared first; in the other order the rows would start out sorted by a column.
    dbg->setSortingEnabled(true);
    dbg->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->verticalHeader()->setVisible(false);
    // WidgetShortcut makes Ctrl+C act only while the grid has focus; an empty selection copies
    // nothing and leaves the clipboard as it was.
    auto *copy = new QShortcut(QKeySequence::Copy, dbg);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        const QString rows = selected_rows_text();
        if (!rows.isEmpty())
            QApplication::clipboard()->setText(rows);
    });

    // The status panels start with the kind's zero texts, one per panel.
    sb = new StatusPanels(text(n.status_bar), spec.zero_texts, this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(period);
    // Only kinds whose spec carries a note get this extra label.
    if (!spec.note.isEmpty())
        layout->addWidget(new QLabel(spec.note, this));
    layout->addWidget(lbl_search_info);
    layout->addWidget(dbg, 1);
    // Per the table, only tickets, winnings and withdraws get a detail panel; for the other kinds
    // pnl_additional_fields stays null, and show_details returns at once.
    if (n.details[0] != u'\0') {
        pnl_additional_fields = new QWidget(this);
        pnl_additional_fields->setObjectName(text(n.details));
        auto *details = new QVBoxLayout(pnl_additional_fields);
        details->setContentsMargins(0, 0, 0, 0);
        // Winnings names one label and the others two, so detail_labels holds exactly the labels
        // named, in table order.
        for (const char16_t *label_name : n.labels) {
            if (!label_name)
                continue;
            auto *label = new QLabel(pnl_additional_fields);
            label->setObjectName(text(label_name));
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            details->addWidget(label);
            detail_labels.append(label);
        }
        // Hidden until search_details reports the panel visible.
        pnl_additional_fields->setVisible(false);
        layout->addWidget(pnl_additional_fields);
    }
    layout->addWidget(sb);

    CashierHandlers &h = *ctx.core.cashier_handlers;
    connect(btn_search, &QPushButton::clicked, this, &HistorySearchTab::search_clicked);
    // Every tab receives every answer, so each filters on its own kind.
    connect(&h, &CashierHandlers::search_answered, this, [this](SearchKind k) {
        if (k == kind_)
            show_result();
    });
    connect(&h, &CashierHandlers::search_state_changed, this, &HistorySearchTab::show_search_state);
    // Moving the current row updates the details.
    connect(dbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &HistorySearchTab::show_details);
    // Sorting reports layoutChanged rather than a row change, so the details are refreshed then as
    // well.
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &HistorySearchTab::show_details);
    // Sets the initial button and information label state before any state signal arrives.
    show_search_state();
}

void HistorySearchTab::reset_if_empty()
{
    // A tab that already holds results keeps its rows, dates and totals.
    if (cds_tmp->rowCount() > 0)
        return;
    const QDate today = QDate::currentDate();
    for (QDateEdit *edit : {dtpk_date_start, dtpk_date_end}) {
        // The maximum is raised before the date is set; otherwise, shown a day later,
        // setDate(today) would be clamped to the older maximum. Moving the maximum also keeps
        // future dates out of the period.
        edit->setMaximumDate(today);
        edit->setDate(today);
    }
    const QStringList &zero = search_kind(kind_).zero_texts;
    // Index i of zero_texts fills status panel i, as in the constructor.
    for (int i = 0; i < zero.size(); ++i)
        sb->set_panel(i, zero[i]);
}

void HistorySearchTab::search_clicked()
{
    // The handlers judge the period themselves; only an invalid range gets a message here, and
    // every other outcome shows up through the handlers' signals.
    const auto started = ctx_.core.cashier_handlers->search(kind_, dtpk_date_start->date(), dtpk_date_end->date());
    if (started == CashierHandlers::SearchStart::InvalidRange)
        ctx_.desktop.inform(this, cashier_text::invalid_range.toString());
}

void HistorySearchTab::show_search_state()
{
    const CashierHandlers &h = *ctx_.core.cashier_handlers;
    // The button follows the handlers' per-kind rule, while the information label appears whenever
    // searches as a whole are closed.
    btn_search->setEnabled(h.search_enabled(kind_));
    lbl_search_info->setVisible(!h.searches_open());
}

void HistorySearchTab::show_result()
{
    const SearchResult &r = ctx_.core.cashier_handlers->result(kind_);
    // set_rows replaces the previous rows; the status panels are then written one per entry of
    // r.status.
    cds_tmp->set_rows(r.rows);
    for (int i = 0; i < r.status.size(); ++i)
        sb->set_panel(i, r.status[i]);
    // Row 0 is the first row in view order, which under a sort may be a different row of the
    // dataset.
    if (!r.rows.isEmpty())
        dbg->selectRow(0);
    // Called explicitly because selectRow(0) reports a row change only when the current row
    // actually moves, and an empty result selects nothing at all.
    show_details();
}

void HistorySearchTab::show_details()
{
    if (!pnl_additional_fields)
        return;
    // The current index is mapped to the dataset; when nothing is current it is invalid, and a
    // null row is passed on.
    const QModelIndex current = proxy_->mapToSource(dbg->currentIndex());
    // search_details decides visibility and label texts from the current row and from whether the
    // dataset holds any rows.
    const SearchDetails d =
        search_details(kind_, current.isValid() ? cds_tmp->row(current.row()) : nullptr, cds_tmp->rowCount() > 0);
    pnl_additional_fields->setVisible(d.visible);
    // value(i) yields an empty string past the end of d.texts, so a shorter list blanks the
    // remaining labels.
    for (int i = 0; i < detail_labels.size(); ++i)
        detail_labels[i]->setText(d.texts.value(i));
}

QString HistorySearchTab::selected_rows_text() const
{
    // The set drops duplicates and orders rows by view position, so the lines come out top to
    // bottom as shown, whatever order they were selected in.
    std::set<int> rows;
    for (const QModelIndex &i : dbg->selectionModel()->selectedRows())
        rows.insert(i.row());
    // With no selection, the current row alone is copied.
    if (rows.empty() && dbg->currentIndex().isValid())
        rows.insert(dbg->currentIndex().row());
    QStringList lines;
    for (int r : rows) {
        // Rows here are view rows, so each is mapped to its dataset row; a row the dataset cannot
        // supply is left out.
        const QModelIndex source = proxy_->mapToSource(proxy_->index(r, 0));
        if (const QStringList *row = cds_tmp->row(source.row()))
            lines << search_row_text(kind_, *row);
    }
    // One line per row, joined by newlines with no trailing newline; empty when no row qualifies.
    return lines.join(u'\n');
}

} // namespace dk
