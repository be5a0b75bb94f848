/*
 * Sends the cashier's requests and handles their answers through dispatcher handlers registered
 * per response. A search marks its kind pending until its answer replaces that kind's result. A
 * payment moves from Idle to Requested when sent and to Waiting unless the add answer is code 1 or
 * 3. The thirtieth timer tick sets it back to Requested and asks for its status, and the status
 * answer sets it to Idle. A withdrawal is held until its answer updates the session's balances;
 * payment and withdrawal answers go to the transaction log.
 */
#include "core/cashier/cashier_handlers.h"

#include "core/game/line_fields.h"
#include "core/session/client_core.h"
#include "core/session/session_texts.h"

namespace dk {

QStringList balance_panels(const SessionState &s)
{
    return {deposits_balance_text(s.deposits_text), winnings_balance_text(s.winnings_text),
            referrals_balance_text(s.referrals_text), withdrawable_balance_text(s.withdrawable_balance())};
}

CashierHandlers::CashierHandlers(ClientCore &core)
    : core_(core)
{
    for (SearchKind kind : search_kinds()) {
        // Every kind starts with an empty result, so result() is valid before any search has been
        // answered.
        results_[std::size_t(kind)] = empty_search_result(kind);
        core.dispatcher.on(search_kind(kind).response, [this, kind](const QString &l) { on_search(kind, l); });
    }
    core.dispatcher.on(u"qz_add_payment_responce", [this](const QString &l) { on_add_payment(l); });
    core.dispatcher.on(u"qz_get_payment_status_responce", [this](const QString &l) { on_payment_status(l); });
    core.dispatcher.on(u"qz_withdraw_responce", [this](const QString &l) { on_withdraw(l); });

    payment_timer_.setObjectName(QStringLiteral("get_payment_status_timer"));
    payment_timer_.setInterval(core.settings.interval(1000));
    connect(&payment_timer_, &QTimer::timeout, this, &CashierHandlers::payment_tick);
    clear_log();
}

// ---- the transaction log ---------------------------------------------------

void CashierHandlers::write_log(const QStringList &lines)
{
    log_.append(lines);
    Q_EMIT log_requested(lines);
}

void CashierHandlers::clear_log()
{
    log_.clear();
    log_.append({cashier_text::log_cleared.toString()});
    Q_EMIT log_cleared();
}

// ---- history searches ----------------------------------------------------

CashierHandlers::SearchStart CashierHandlers::search(SearchKind kind, const QDate &from, const QDate &to)
{
    // The range is checked before availability, so an inverted range reports InvalidRange even
    // while the button is locked; a single day (from == to) is accepted.
    if (!from.isValid() || !to.isValid() || from > to)
        return SearchStart::InvalidRange;
    if (!search_enabled(kind))
        return SearchStart::Unavailable;
    // The kind is marked pending before sending, so a second search of the same kind is refused
    // until its answer arrives or searches reopen.
    search_pending_[std::size_t(kind)] = true;
    Q_EMIT search_state_changed();
    core_.send(search_request(kind, core_.session.my_player_name, from, to));
    return SearchStart::Sent;
}

bool CashierHandlers::search_enabled(SearchKind kind) const
{
    return searches_open_ && !search_pending_[std::size_t(kind)];
}

void CashierHandlers::set_searches_open(bool open)
{
    searches_open_ = open;
    // Only opening clears the pending flags, so a search whose answer never came works again at
    // round stop; closing leaves the flags as they are.
    if (open)
        search_pending_.fill(false);
    Q_EMIT search_state_changed();
}

void CashierHandlers::on_search(SearchKind kind, const QString &line)
{
    results_[std::size_t(kind)] = read_search_response(kind, line);
    search_pending_[std::size_t(kind)] = false;
    Q_EMIT search_answered(kind);
    Q_EMIT search_state_changed();
}

// ---- payments --------------------------------------------------------------

void CashierHandlers::set_payment_state(PaymentState state)
{
    payment_state_ = state;
    Q_EMIT payment_state_changed(state);
}

bool CashierHandlers::add_payment(const QString &payment_id)
{
    if (payment_id.isEmpty() || payment_state_ != PaymentState::Idle)
        return false;
    payment_id_ = payment_id;
    set_payment_state(PaymentState::Requested);
    return core_.send(request_line(u"qz_add_payment&", {or_empty_marker(core_.session.my_player_name), payment_id}));
}

void CashierHandlers::on_add_payment(const QString &line)
{
    const LineFields f(line);
    const QString id = f[1];
    const QString code = f[2];
    // The id sent by add_payment is kept; the answer's id is used only when none is held, and it
    // is then the one the status request sends.
    if (payment_id_.isEmpty())
        payment_id_ = id;
    write_log(add_payment_log(id, code, clock()));
    // Codes 1 and 3 end the payment at once; any other code starts the wait, with the tick count
    // reset to 0.
    if (code == u"1" || code == u"3") {
        payment_timer_.stop();
        set_payment_state(PaymentState::Idle);
        return;
    }
    payment_ticks_ = 0;
    set_payment_state(PaymentState::Waiting);
    payment_timer_.start();
}

void CashierHandlers::payment_tick()
{
    if (payment_state_ != PaymentState::Waiting)
        return;
    ++payment_ticks_;
    Q_EMIT payment_wait_ticked(payment_ticks_);
    // Ticks 1 to 29 only report progress; the thirtieth stops the timer and asks once.
    if (payment_ticks_ < kPaymentWaitTicks)
        return;
    payment_timer_.stop();
    // Asked once: a payment still pending must be added again by the player.
    set_payment_state(PaymentState::Requested);
    core_.send(request_line(u"qz_get_payment_status&",
                            {or_empty_marker(core_.session.my_player_id), or_empty_marker(payment_id_)}));
}

void CashierHandlers::on_payment_status(const QString &line)
{
    const LineFields f(line);
    const QString code = f[3];
    SessionState &s = core_.session;
    // The old balance is read before any credit so the log can show it next to the new one.
    const QString old_deposits = shortest_decimal(s.deposits_balance);
    // Only code "0" credits: an amount of 100 on a balance of 50 gives 150, and both the number
    // and its text are updated.
    if (code == u"0") {
        // An amount that is not a number credits nothing here; the balance
        // shown stays the one the server last sent.
        if (const auto amount = f.decimal(2)) {
            s.deposits_balance += *amount;
            s.deposits_text = shortest_decimal(s.deposits_balance);
            Q_EMIT s.balances_changed();
        }
    }
    write_log(payment_status_log(code, f[2], old_deposits, shortest_decimal(s.deposits_balance)));
    payment_timer_.stop();
    payment_id_.clear();
    set_payment_state(PaymentState::Idle);
}

// ---- withdrawals -----------------------------------------------------------

bool CashierHandlers::withdraw(const WithdrawalRequest &request)
{
    // The request is refused while an answer is awaited or while withdrawal_form_problem reports
    // any problem; an accepted request is kept for the log.
    if (withdrawal_pending_ || !withdrawal_form_problem(request).isEmpty())
        return false;
    withdrawal_ = request;
    withdrawal_pending_ = true;
    return core_.send(withdraw_request(core_.session.my_player_id, request));
}

void CashierHandlers::on_withdraw(const QString &line)
{
    const LineFields f(line);
    SessionState &s = core_.session;
    // The panel texts are taken before the answer is applied, so the log shows the balances before
    // and after.
    const QStringList before = balance_panels(s);
    // The balances as the server sends them: the numbers where they convert,
    // the texts always.
    struct Balance {
        double *value;
        QString *text;
    };
    const Balance balances[] = {{&s.deposits_balance, &s.deposits_text},
                                {&s.winnings_balance, &s.winnings_text},
                                {&s.referrals_balance, &s.referrals_text}};
    for (qsizetype i = 0; i < 3; ++i) {
        // Fields 3, 4 and 5 hold deposits, winnings and referrals; a field the answer lacks leaves
        // that balance as it was.
        if (!f.has(3 + i))
            continue;
        *balances[i].text = f[3 + i];
        if (const auto v = f.decimal(3 + i))
            *balances[i].value = *v;
    }
    Q_EMIT s.balances_changed();
    // The request is copied before withdrawal_ is reset, because the log line needs it.
    const WithdrawalRequest request = withdrawal_;
    withdrawal_ = {};
    withdrawal_pending_ = false;
    write_log(withdrawal_log(clock(), before, request, f[2], balance_panels(s), f[1]));
    Q_EMIT withdrawal_answered();
}

} // namespace dk
