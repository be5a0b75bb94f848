#pragma once

#include "core/cashier/cashier_texts.h"
#include "core/cashier/history_search.h"
#include "core/cashier/transaction_log.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

namespace dk {

class ClientCore;
class SessionState;

// The texts of the balance panels 0 to 3 as the session holds them.
QStringList balance_panels(const SessionState &session);

// The cashier's requests and the handlers of their responses: the seven
// history searches, payments with their status poll, and withdrawals. The
// window follows the signals; everything here runs without widgets.
class CashierHandlers : public QObject {
    Q_OBJECT
public:
    explicit CashierHandlers(ClientCore &core);

    // ---- history searches ----
    enum class SearchStart { Sent, InvalidRange, Unavailable };
    SearchStart search(SearchKind kind, const QDate &from, const QDate &to);
    // A search button works outside rounds and while no request of its kind
    // waits for its response.
    bool search_enabled(SearchKind kind) const;
    // Round start closes every search, round stop opens them all again (also
    // those whose response never came).
    void set_searches_open(bool open);
    bool searches_open() const { return searches_open_; }
    const SearchResult &result(SearchKind kind) const { return results_[std::size_t(kind)]; }

    // ---- payments ----
    enum class PaymentState { Idle, Requested, Waiting };
    static constexpr int kPaymentWaitTicks = 30;
    PaymentState payment_state() const { return payment_state_; }
    int payment_ticks() const { return payment_ticks_; }
    bool add_payment(const QString &payment_id);
    // One second of the wait for a queued payment (the timer calls it; tests
    // may too). The thirtieth asks for the payment's status, once.
    void payment_tick();
    QTimer &payment_timer() { return payment_timer_; }

    // ---- withdrawals ----
    bool withdraw(const WithdrawalRequest &request);
    bool withdrawal_pending() const { return withdrawal_pending_; }

    // ---- the transaction log ----
    const TransactionLog &log() const { return log_; }
    // Adds lines to the log (the window shows them).
    void write_log(const QStringList &lines);
    // Leaves the log its single opening line.
    void clear_log();

    // The local time written into the log; tests set a fixed one.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

Q_SIGNALS:
    void search_answered(dk::SearchKind kind);
    void search_state_changed();
    // Lines written to the transaction log, which comes to the front.
    void log_requested(const QStringList &lines);
    void log_cleared();
    void payment_state_changed(dk::CashierHandlers::PaymentState state);
    void payment_wait_ticked(int ticks);
    // The withdrawal form starts over.
    void withdrawal_answered();

private:
    void on_search(SearchKind kind, const QString &line);
    void on_add_payment(const QString &line);
    void on_payment_status(const QString &line);
    void on_withdraw(const QString &line);
    void set_payment_state(PaymentState state);

    ClientCore &core_;
    std::array<SearchResult, kSearchKindCount> results_;
    std::array<bool, kSearchKindCount> search_pending_{};
    bool searches_open_ = true;

    PaymentState payment_state_ = PaymentState::Idle;
    int payment_ticks_ = 0;
    QString payment_id_;
    QTimer payment_timer_;

    bool withdrawal_pending_ = false;
    WithdrawalRequest withdrawal_;

    TransactionLog log_;
};

} // namespace dk
