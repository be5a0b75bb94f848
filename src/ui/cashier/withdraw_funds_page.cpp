/*
 * Builds the withdrawal form: a digits-only amount, two destination check boxes kept as an
 * exclusive pair, a wallet panel shown only for the external destination, and the request button.
 * check_amount is the central rule. It takes the destination's minimum from withdrawal_minimum,
 * emits it through minimum_shown and checks the amount against it and the withdrawable balance. It
 * then colours the field and enables the button unless a withdrawal is pending. A request passes
 * withdrawal_form_problem and a confirmation before the handlers send it, and every withdrawal
 * answer resets the form.
 */
#include "ui/cashier/withdraw_funds_page.h"

#include "core/cashier/cashier_handlers.h"
#include "core/session/client_core.h"
#include "ui/account/rule_edit.h"
#include "ui/cashier/deposit_funds_page.h"
#include "ui/widgets/desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dk {

WithdrawFundsPage::WithdrawFundsPage(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    auto *layout = new QVBoxLayout(this);
    auto *amount = new QFormLayout;
    // Up to 9 digits.
    e_withdraw_amount = make_digits_edit(QStringLiteral("e_withdraw_amount"), 9, this);
    e_withdraw_amount->setAccessibleName(QStringLiteral("Amount to withdraw:"));
    amount->addRow(QStringLiteral("Amount to withdraw:"), e_withdraw_amount);
    layout->addLayout(amount);

    auto *destinations = new QGridLayout;
    ckb_internal_account = new QCheckBox(QStringLiteral("My Internal Account"), this);
    ckb_internal_account->setObjectName(QStringLiteral("ckb_internal_account"));
    ckb_internal_account->setToolTip(QStringLiteral("My Deposits Balance"));
    ckb_external_account = new QCheckBox(QStringLiteral("My External Account"), this);
    ckb_external_account->setObjectName(QStringLiteral("ckb_external_account"));
    ckb_external_account->setToolTip(QStringLiteral("My Crypto Wallet"));
    // External is the starting destination, matching what reset_form restores.
    ckb_external_account->setChecked(true);
    destinations->addWidget(ckb_internal_account, 0, 0);
    destinations->addWidget(new QLabel(QStringLiteral("Withdraw to My Deposits Balance Account"), this), 0, 1);
    destinations->addWidget(ckb_external_account, 1, 0);
    destinations->addWidget(new QLabel(QStringLiteral("Withdraw to My Crypto Wallet"), this), 1, 1);
    destinations->setColumnStretch(2, 1);
    layout->addLayout(destinations);

    pnl_crypto_wallet = new QWidget(this);
    pnl_crypto_wallet->setObjectName(QStringLiteral("pnl_crypto_wallet"));
    auto *wallet = new QFormLayout(pnl_crypto_wallet);
    wallet->setContentsMargins(0, 0, 0, 0);
    cmb_currency_type = new QComboBox(pnl_crypto_wallet);
    cmb_currency_type->setObjectName(QStringLiteral("cmb_currency_type"));
    cmb_currency_type->setAccessibleName(QStringLiteral("Currency Type:"));
    e_wallet_address = new RuleLineEdit(FieldKind::WalletAddress, QStringLiteral("e_wallet_address"), pnl_crypto_wallet);
    e_wallet_address->setAccessibleName(QStringLiteral("Wallet Address:"));
    e_wallet_address->setMinimumWidth(360);
    wallet->addRow(QStringLiteral("Currency Type:"), cmb_currency_type);
    wallet->addRow(QStringLiteral("Wallet Address:"), e_wallet_address);
    layout->addWidget(pnl_crypto_wallet);

    btn_request_withdrawal = new QPushButton(QStringLiteral("Request Withdrawal"), this);
    btn_request_withdrawal->setObjectName(QStringLiteral("btn_request_withdrawal"));
    // Disabled until check_amount accepts an amount.
    btn_request_withdrawal->setEnabled(false);
    layout->addWidget(btn_request_withdrawal, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(e_withdraw_amount, &QLineEdit::textChanged, this, &WithdrawFundsPage::check_amount);
    for (QCheckBox *box : {ckb_internal_account, ckb_external_account})
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { destination_toggled(box, checked); });
    connect(btn_request_withdrawal, &QPushButton::clicked, this, &WithdrawFundsPage::request_clicked);
    // Any withdrawal answer resets the form.
    connect(ctx.core.cashier_handlers.get(), &CashierHandlers::withdrawal_answered, this, &WithdrawFundsPage::reset_form);
    // Filled before reset_form so that its setCurrentIndex(-1) applies to the filled list.
    fill_currency_types();
    // Also runs check_amount, which emits the first minimum and leaves the button disabled for the
    // empty amount.
    reset_form();
}

void WithdrawFundsPage::destination_toggled(QCheckBox *box, bool checked)
{
    // A pair: exactly one is checked at any time.
    QCheckBox *other = box == ckb_internal_account ? ckb_external_account : ckb_internal_account;
    {
        // Blocks the other box's toggled signal, so setting it does not run this handler again for
        // that box; clicking the checked box therefore simply switches the destination.
        const QSignalBlocker block(other);
        other->setChecked(!checked);
    }
    pnl_crypto_wallet->setVisible(ckb_external_account->isChecked());
    // The minimum depends on the destination, so the amount is checked again.
    check_amount();
}

void WithdrawFundsPage::check_amount()
{
    const bool external = ckb_external_account->isChecked();
    // Combines the destination with the game data's minimum_withdrawal.
    const int minimum = withdrawal_minimum(external, ctx_.core.game.minimum_withdrawal);
    Q_EMIT minimum_shown(minimum);
    const QString amount = e_withdraw_amount->text();
    // Sticky: once anything is typed the flag stays set until reset_form, so a field emptied
    // afterwards can show red.
    amount_typed_ = amount_typed_ || !amount.isEmpty();
    const bool valid = withdrawal_amount_valid(amount, minimum, ctx_.core.session.withdrawable_balance());
    // Red tells the player that what he typed cannot be withdrawn. A field
    // nothing was typed into since the form started stays white, whenever
    // the balances or the destination change.
    set_field_colours(e_withdraw_amount, valid || !amount_typed_);
    // A pending withdrawal keeps the button disabled even for a valid amount.
    const bool waiting = ctx_.core.cashier_handlers->withdrawal_pending();
    btn_request_withdrawal->setEnabled(valid && !waiting);
}

void WithdrawFundsPage::fill_currency_types()
{
    QStringList types = ctx_.core.game.currency_types;
    types.removeAll(QString());
    // Works on a copy of the game data's list; empty entries go, and the rest sort ignoring case,
    // so {"b", "A", ""} becomes {"A", "b"}.
    types.sort(Qt::CaseInsensitive);
    cmb_currency_type->clear();
    cmb_currency_type->addItems(types);
    // No type is preselected; with index -1 currentText is empty.
    cmb_currency_type->setCurrentIndex(-1);
}

WithdrawalRequest WithdrawFundsPage::form() const
{
    // Currency and wallet are read whatever the destination; withdrawal_form_problem judges the
    // combination.
    return {e_withdraw_amount->text(), ckb_external_account->isChecked(), cmb_currency_type->currentText(),
            e_wallet_address->text()};
}

void WithdrawFundsPage::reset_form()
{
    e_withdraw_amount->clear();
    ckb_external_account->setChecked(true); // the pair unchecks the other
    // Set explicitly because when external is already checked, setChecked emits no toggled signal
    // and destination_toggled does not run.
    pnl_crypto_wallet->setVisible(true);
    cmb_currency_type->setCurrentIndex(-1);
    e_wallet_address->clear();
    // Cleared before check_amount so the emptied field shows the normal colours.
    amount_typed_ = false;
    check_amount();
}

void WithdrawFundsPage::request_clicked()
{
    const WithdrawalRequest request = form();
    // Any problem text is shown and stops the request before the confirmation.
    const QString problem = withdrawal_form_problem(request);
    if (!problem.isEmpty()) {
        ctx_.desktop.inform(this, problem);
        return;
    }
    if (!ctx_.desktop.confirm(this, cashier_text::confirm_withdrawal.toString()))
        return;
    // The button is disabled only when the handlers accept the request; after that, check_amount
    // keeps it disabled while the withdrawal is pending.
    if (ctx_.core.cashier_handlers->withdraw(request))
        btn_request_withdrawal->setEnabled(false);
}

} // namespace dk
