#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace dk {

// The seven history searches of the cashier, in tab order.
enum class SearchKind { Deposits, Tickets, Referrals, ReferralEarnings, Fans, Winnings, Withdraws };
inline constexpr int kSearchKindCount = 7;

// One grid column: its title and the dataset field it shows.
struct SearchColumn {
    QString title;
    int field = 0;
};

// Everything one kind of search is made of. Every dataset holds text
// fields only, the client's row number `auto_id` first; the server sends
// the others, in this order.
struct SearchKindSpec {
    SearchKind kind;
    QString caption;     // the tab's caption
    QString request;     // "qz_get_deposits&"
    QString response;    // "qz_get_deposits_responce"
    QStringList fields;  // dataset fields, `auto_id` first
    QList<SearchColumn> columns;
    QStringList zero_texts; // the status bar before any search
    QString note;           // shown above the grid; empty for most kinds

    int field(QStringView name) const { return int(fields.indexOf(name)); }
};

const SearchKindSpec &search_kind(SearchKind kind);
const std::array<SearchKind, kSearchKindCount> &search_kinds();
// The kind whose response this is, if any.
std::optional<SearchKind> search_kind_of_response(QStringView command);

// The request for the player's records of one kind between two days, both
// included.
QString search_request(SearchKind kind, const QString &player_name, const QDate &from, const QDate &to);

// What one search response becomes: the rows of the dataset (every field,
// rewritten for showing) and the texts of the status bar.
struct SearchResult {
    QList<QStringList> rows;
    QStringList status;
};

// A result with no rows and the zero texts.
SearchResult empty_search_result(SearchKind kind);

// Reads a response line of the kind. A count that is not a number reads as
// 0. A value that a total needs but that is not a number is shown as sent
// (without the money word) and left out of the total.
SearchResult read_search_response(SearchKind kind, QStringView line);

// The detail labels under a grid for its current row (nullptr: no row).
struct SearchDetails {
    bool visible = false;
    QStringList texts; // one per detail label, in order
};
SearchDetails search_details(SearchKind kind, const QStringList *row, bool had_records);

// A row's shown columns joined by tabs, as a copied row reads.
QString search_row_text(SearchKind kind, const QStringList &row);

} // namespace dk
