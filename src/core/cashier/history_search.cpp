/*
 * Describes the seven history searches as a static table of specs, builds their request lines, and
 * turns response lines into display rows and status-bar texts. make_spec derives a kind's command
 * names from one word and resolves each column to an index into that kind's field list.
 * read_search_response splits the records into numbered rows of exactly that field list, then
 * rewrites and totals the money fields kind by kind. search_details and search_row_text later read
 * those rows back by the same indexes. The table must stay in SearchKind order, because
 * search_kind indexes it by the enum's value.
 */
#include "core/cashier/history_search.h"

#include "core/game/line_fields.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <QSet>

namespace dk {
namespace {

// The money word added to amounts and totals. It starts with a space so that leading_number in the
// table model can cut it off.
const QString kTokens = QStringLiteral(" tokens");


// A column as written in the table: its title plus a field name, which make_spec turns into an
// index.
struct Column {
    const char16_t *title;
    const char16_t *field;
};

// Builds one kind's spec. auto_id is always put first, so fields has one more entry than the
// server sends for each record.
SearchKindSpec make_spec(SearchKind kind, const char16_t *caption, const char16_t *words,
                         std::initializer_list<const char16_t *> fields, std::initializer_list<Column> columns,
                         QStringList zero_texts, const char16_t *note = u"")
{
    SearchKindSpec s{kind, QString::fromUtf16(caption), QString(), QString(), {}, {}, std::move(zero_texts),
                     QString::fromUtf16(note)};
    // The word "deposits", for example, gives "qz_get_deposits&" as the request and
    // "qz_get_deposits_responce" as the response.
    s.request = QStringLiteral("qz_get_") + QString::fromUtf16(words) + u'&';
    s.response = QStringLiteral("qz_get_") + QString::fromUtf16(words) + QStringLiteral("_responce");
    s.fields << QStringLiteral("auto_id");
    for (const char16_t *f : fields)
        s.fields << QString::fromUtf16(f);
    // Columns are resolved only after every field is listed, because s.field looks names up in
    // s.fields. A name that is not listed gets index -1, which QList::value turns into an empty
    // cell.
    for (const Column &c : columns)
        s.columns.append({QString::fromUtf16(c.title), s.field(c.field)});
    return s;
}

QString count_text(int n)
{
    return QStringLiteral("Results Count: ") + QString::number(n);
}

const std::array<SearchKindSpec, kSearchKindCount> &specs()
{
    // Built once on first use, with its entries in SearchKind order. Columns with an empty title
    // show auto_id, the client's own row number.
    static const std::array<SearchKindSpec, kSearchKindCount> all = {
        make_spec(SearchKind::Deposits, u"Deposits", u"deposits",
                  {u"payment_id", u"amount", u"server_date_time"},
                  {{u"", u"auto_id"}, {u"Payment Id", u"payment_id"}, {u"Amount", u"amount"},
                   {u"Date", u"server_date_time"}},
                  {count_text(0), QStringLiteral("Total Deposits: 0 tokens")}),
        make_spec(SearchKind::Tickets, u"Tickets", u"tickets",
                  {u"ticket_id", u"game_id", u"lover_name", u"ticket_price",
                   u"server_time", u"server_date"},
                  {{u"", u"auto_id"}, {u"Ticket Price", u"ticket_price"}, {u"Lover Name", u"lover_name"},
                   {u"Time", u"server_time"}, {u"Date", u"server_date"}},
                  {count_text(0), QStringLiteral("Total Tickets Price: 0 tokens")}),
        make_spec(SearchKind::Referrals, u"Referrals", u"referrals",
                  {u"player_name", u"register_account", u"last_seen"},
                  {{u"Id", u"auto_id"}, {u"Player Name", u"player_name"}, {u"Register Account", u"register_account"},
                   {u"Last Seen", u"last_seen"}},
                  {count_text(0)}, u"Search by 'Register Account' field within set range."),
        make_spec(SearchKind::ReferralEarnings, u"Referrals Earnings", u"referral_earnings",
                  {u"player_name", u"ticket_price", u"last_ref_balance", u"ref_earnings",
                   u"server_time", u"server_date"},
                  {{u"", u"auto_id"}, {u"Player Name", u"player_name"}, {u"Ticket Price", u"ticket_price"},
                   {u"Last Referrals Balance", u"last_ref_balance"}, {u"Referral Earnings", u"ref_earnings"},
                   {u"Time", u"server_time"}, {u"Date", u"server_date"}},
                  {count_text(0), QStringLiteral("Unique Referrals Count: 0"),
                   QStringLiteral("Total Referral Earnings: 0 tokens")}),
        make_spec(SearchKind::Fans, u"Fans", u"fans",
                  {u"player_name", u"register_account", u"last_seen"},
                  {{u"Id", u"auto_id"}, {u"Player Name", u"player_name"}, {u"Last Seen", u"last_seen"},
                   {u"Register Account", u"register_account"}},
                  {count_text(0)}, u"Search by 'Last Seen' field within set range."),
        make_spec(SearchKind::Winnings, u"Winnings", u"winnings",
                  {u"id", u"game_id", u"player_name", u"lover_name", u"winnings",
                   u"server_time", u"server_date"},
                  {{u"", u"auto_id"}, {u"Id", u"id"}, {u"Player Name", u"player_name"}, {u"Lover Name", u"lover_name"},
                   {u"Winnings", u"winnings"}, {u"Time", u"server_time"}, {u"Date", u"server_date"}},
                  {count_text(0), QStringLiteral("Total Winnings: 0 tokens")}),
        make_spec(SearchKind::Withdraws, u"Withdraws", u"withdraws",
                  {u"id", u"amount", u"destination", u"currency_type", u"wallet_address",
                   u"status", u"server_time", u"server_date", u"processed"},
                  {{u"", u"auto_id"}, {u"Id", u"id"}, {u"Amount", u"amount"}, {u"Destination", u"destination"},
                   {u"Status", u"status"}, {u"Time", u"server_time"}, {u"Date", u"server_date"},
                   {u"Processed", u"processed"}},
                  {count_text(0), QStringLiteral("Total Withdrawals: 0 tokens")}),
    };
    return all;
}

// A value counts as absent when it is empty or is the protocol's empty marker.
bool no_value(const QString &v)
{
    return v.isEmpty() || is_empty_marker(v);
}

// Adds a money value to a total and writes it with the money word; a value
// that is not a number stays as sent and counts for nothing.
class Total {
public:
    // A value that is not a number is neither summed nor given the money word. With halve set, the
    // value is rewritten as its half first: "15" becomes "7.5 tokens" and adds 7.5 to the sum.
    void add(QString &value, bool halve = false)
    {
        auto v = to_decimal(value);
        if (!v)
            return;
        if (halve) {
            *v /= 2;
            value = shortest_decimal(*v);
        }
        sum_ += *v;
        value += kTokens;
    }
    // The sum goes through shortest_decimal and then gets the money word. With no values added
    // this reads as zero plus " tokens".
    QString text() const { return shortest_decimal(sum_) + kTokens; }

private:
    double sum_ = 0;
};

} // namespace

const SearchKindSpec &search_kind(SearchKind kind)
{
    // Indexes the table by the enum's numeric value, which relies on the table's order.
    return specs()[std::size_t(kind)];
}

const std::array<SearchKind, kSearchKindCount> &search_kinds()
{
    static const std::array<SearchKind, kSearchKindCount> kinds = {
        SearchKind::Deposits, SearchKind::Tickets,  SearchKind::Referrals, SearchKind::ReferralEarnings,
        SearchKind::Fans,     SearchKind::Winnings, SearchKind::Withdraws,
    };
    return kinds;
}

// A linear scan over the seven specs. The response names are distinct because each comes from a
// different word, so at most one kind matches.
std::optional<SearchKind> search_kind_of_response(QStringView command)
{
    for (const SearchKindSpec &s : specs()) {
        if (s.response == command)
            return s.kind;
    }
    return std::nullopt;
}

// Both dates are written as yyyy-MM-dd. An empty player name is passed through or_empty_marker.
QString search_request(SearchKind kind, const QString &player_name, const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return request_line(search_kind(kind).request,
                        {or_empty_marker(player_name), from.toString(format), to.toString(format)});
}

SearchResult empty_search_result(SearchKind kind)
{
    // The status texts shown before any search, such as "Results Count: 0".
    return {{}, search_kind(kind).zero_texts};
}

SearchResult read_search_response(SearchKind kind, QStringView line)
{
    const SearchKindSpec &spec = search_kind(kind);
    const LineFields f(line);
    SearchResult result;
    // When the line has no readable record count, records() gives nothing and the result has no
    // rows.
    const QStringList records = f.records().value_or(QStringList());
    // The number of values the server sends per record, which excludes auto_id.
    const qsizetype values = spec.fields.size() - 1;
    for (const QString &record : records) {
        // A record whose marks are missing is no record at all.
        if (record.isEmpty())
            continue;
        // Extra values are dropped and missing ones padded with empty text, so every row ends up
        // exactly fields.size() long and spec.field indexes are safe. For Deposits, a record of
        // two values becomes {"1", id, amount, ""}.
        QStringList row = split_fields(record, kRecordSeparators).mid(0, values);
        while (row.size() < values)
            row.append(QString());
        // auto_id counts from 1 in arrival order. Skipped empty records take no number.
        row.prepend(QString::number(result.rows.size() + 1));
        result.rows.append(row);
    }

    Total total;
    // The count shown is field 3 of the line, as sent, and not the number of rows read.
    const QString results_count = QStringLiteral("Results Count: ") + f[3];
    switch (kind) {
    case SearchKind::Deposits:
    // Deposits and Withdraws share the amount total. Deposits stop at the break, and Withdraws go
    // on to rewrite their codes.
    case SearchKind::Withdraws: {
        const int amount = spec.field(u"amount");
        for (QStringList &row : result.rows)
            total.add(row[amount]);
        if (kind == SearchKind::Deposits) {
            result.status = {results_count, QStringLiteral("Total Deposits: ") + total.text()};
            break;
        }
        const int destination = spec.field(u"destination");
        const int status = spec.field(u"status");
        const int processed = spec.field(u"processed");
        // Destination and status codes become words, and unknown codes are left as sent. An "In
        // Progress" withdrawal shows "-" as its processed time.
        for (QStringList &row : result.rows) {
            if (row[destination] == u"ext")
                row[destination] = QStringLiteral("My Crypto Wallet");
            else if (row[destination] == u"in")
                row[destination] = QStringLiteral("My Deposits Balance");
            if (row[status] == u"0") {
                row[status] = QStringLiteral("In Progress");
                row[processed] = QStringLiteral("-");
            } else if (row[status] == u"1") {
                row[status] = QStringLiteral("Processed");
            } else if (row[status] == u"2") {
                row[status] = QStringLiteral("Declined");
            }
        }
        result.status = {results_count, QStringLiteral("Total Withdrawals: ") + total.text()};
        break;
    }
    case SearchKind::Tickets: {
        const int price = spec.field(u"ticket_price");
        const int lover = spec.field(u"lover_name");
        for (QStringList &row : result.rows) {
            total.add(row[price]);
            if (no_value(row[lover]))
                row[lover] = QStringLiteral("-");
        }
        result.status = {results_count, QStringLiteral("Total Tickets Price: ") + total.text()};
        break;
    }
    case SearchKind::ReferralEarnings: {
        const int name = spec.field(u"player_name");
        // Unique referrals are counted by exact player-name text. Ticket price and last balance
        // only get the money word, and only ref_earnings is summed.
        QSet<QString> players;
        for (QStringList &row : result.rows) {
            players.insert(row[name]);
            row[spec.field(u"ticket_price")] += kTokens;
            row[spec.field(u"last_ref_balance")] += kTokens;
            total.add(row[spec.field(u"ref_earnings")]);
        }
        result.status = {results_count, QStringLiteral("Unique Referrals Count: ") + QString::number(players.size()),
                         QStringLiteral("Total Referral Earnings: ") + total.text()};
        break;
    }
    case SearchKind::Winnings: {
        const int lover = spec.field(u"lover_name");
        const int winnings = spec.field(u"winnings");
        for (QStringList &row : result.rows) {
            // A prize shared with a lover: the player's own half.
            const bool shared = !no_value(row[lover]);
            if (!shared)
                row[lover] = QStringLiteral("-");
            total.add(row[winnings], shared);
        }
        result.status = {results_count, QStringLiteral("Total Winnings: ") + total.text()};
        break;
    }
    // These kinds carry no money, so their status is only the count.
    case SearchKind::Referrals:
    case SearchKind::Fans:
        result.status = {results_count};
        break;
    }
    return result;
}

SearchDetails search_details(SearchKind kind, const QStringList *row, bool had_records)
{
    const SearchKindSpec &spec = search_kind(kind);
    // With no current row, every value is empty, yet Tickets and Winnings still show their labels
    // when had_records is set.
    auto value = [&](QStringView field) { return row ? row->value(spec.field(field)) : QString(); };
    switch (kind) {
    case SearchKind::Tickets:
        return {had_records,
                {QStringLiteral("Ticket Id: ") + value(u"ticket_id"), QStringLiteral("Game Id: ") + value(u"game_id")}};
    case SearchKind::Winnings:
        return {had_records, {QStringLiteral("GAME ID: ") + value(u"game_id")}};
    case SearchKind::Withdraws: {
        const QString currency = value(u"currency_type");
        const QString wallet = value(u"wallet_address");
        // Visibility tests only the marker: an empty currency or wallet still shows the labels,
        // though it is displayed as "-". Both labels are hidden only when both values are markers.
        const bool shown = had_records && row && !(is_empty_marker(currency) && is_empty_marker(wallet));
        auto or_dash = [](const QString &v) { return no_value(v) ? QStringLiteral("-") : v; };
        return {shown,
                {QStringLiteral("Currency Type: ") + or_dash(currency), QStringLiteral("Wallet Address: ") + or_dash(wallet)}};
    }
    default:
        // The other kinds have no detail labels: hidden, with no texts.
        return {};
    }
}

// Takes the kind's shown columns in grid order from the full row. A missing index gives an empty
// cell, so the tab count stays fixed.
QString search_row_text(SearchKind kind, const QStringList &row)
{
    QStringList cells;
    for (const SearchColumn &c : search_kind(kind).columns)
        cells << row.value(c.field);
    return cells.join(u'\t');
}

} // namespace dk
