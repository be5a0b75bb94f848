/*
 * Builds the deposit page: one card frame per entry of kCardTokens, each with a Buy button that
 * opens the game data's URL at the same index, then the Payment ID row and a hidden progress
 * gauge. Typing a Payment ID enables Add Payment, and a confirmed click hands the ID to the
 * cashier handlers. The handlers then drive the page through payment_state_changed and
 * payment_wait_ticked. show_payment_state locks the panel outside Idle, shows the gauge only while
 * Waiting, and clears the field on return to Idle.
 */
#include "ui/cashier/deposit_funds_page.h"

#include "core/cashier/cashier_handlers.h"
#include "core/cashier/cashier_texts.h"
#include "core/net/wire_text.h"
#include "core/session/client_core.h"
#include "ui/account/rule_edit.h"
#include "ui/widgets/desktop.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace dk {

// The pattern accepts zero or more digits, so an empty field stays acceptable and any text holding
// another character is refused whole; max_length caps the digits, 13 for the Payment ID and 9 for
// the withdrawal amount.
QLineEdit *make_digits_edit(const QString &object_name, int max_length, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(object_name);
    edit->setMaxLength(max_length);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    set_field_colours(edit, true);
    return edit;
}

DepositFundsPage::DepositFundsPage(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    auto *layout = new QVBoxLayout(this);
    auto *info = new QLabel(QStringLiteral("Buy a Top-Up Card to add funds to your account."), this);
    info->setObjectName(QStringLiteral("lbll_top_up_cards_info_1"));
    layout->addWidget(info);

    auto *cards = new QHBoxLayout;
    // The index i ties kCardTokens, btn_buy_top_up_card and top_up_card_urls together, so all
    // three must hold cards in the same order; i = 2 gives tokens "100", the frame
    // "pnl_top_up_card_100" and the third URL.
    for (std::size_t i = 0; i < kCardTokens.size(); ++i) {
        const QString tokens = QString::number(kCardTokens[i]);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("pnl_top_up_card_") + tokens);
        card->setFrameShape(QFrame::StyledPanel);
        auto *c = new QVBoxLayout(card);
        auto *title = new QLabel(QStringLiteral("Top-Up Card - $") + tokens, card);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        c->addWidget(title, 0, Qt::AlignHCenter);
        c->addWidget(new QLabel(tokens + QStringLiteral(" Tokens"), card), 0, Qt::AlignHCenter);
        c->addWidget(new QLabel(QStringLiteral("Orvanta"), card), 0, Qt::AlignHCenter);
        auto *buy = new QPushButton(QStringLiteral("Buy"), card);
        buy->setObjectName(QStringLiteral("btn_buy_top_up_card_") + tokens);
        buy->setAccessibleName(QStringLiteral("Buy Top-Up Card - $") + tokens);
        c->addWidget(buy);
        cards->addWidget(card);
        btn_buy_top_up_card[i] = buy;
        // i is captured by value, and the URL is read on every click rather than at construction,
        // so game data that arrives later is the data used.
        connect(buy, &QPushButton::clicked, this, [this, i] {
            const QString url = ctx_.core.game.top_up_card_urls[i];
            // Same test as show_card_offers: a card whose URL is empty or the empty marker opens
            // nothing even if its button was left enabled.
            if (!url.isEmpty() && !is_empty_marker(url))
                ctx_.desktop.open_url(url);
        });
    }
    layout->addLayout(cards);

    auto *gaming = new QLabel(QStringLiteral("Enter your 'Payment ID' and click 'Add Payment' button to increase your "
                                             "Deposits Balance Account."),
                              this);
    gaming->setObjectName(QStringLiteral("lbl_gaming_balance_info"));
    gaming->setWordWrap(true);
    layout->addWidget(gaming);

    pnl_add_payment = new QWidget(this);
    pnl_add_payment->setObjectName(QStringLiteral("pnl_add_payment"));
    auto *add = new QHBoxLayout(pnl_add_payment);
    add->setContentsMargins(0, 0, 0, 0);
    auto *id_label = new QLabel(QStringLiteral("Payment ID:"), pnl_add_payment);
    // The field sits in the panel so that the Payment ID cannot change while
    // its payment is being processed: the status request asks for it.
    e_payment_id = make_digits_edit(QStringLiteral("e_payment_id"), 13, pnl_add_payment);
    e_payment_id->setAccessibleName(id_label->text());
    id_label->setBuddy(e_payment_id);
    btn_add_payment = new QPushButton(QStringLiteral("Add Payment"), pnl_add_payment);
    btn_add_payment->setObjectName(QStringLiteral("btn_add_payment"));
    // Starts disabled because the field starts empty; payment_id_changed enables it once a digit
    // is typed.
    btn_add_payment->setEnabled(false);
    add->addWidget(id_label);
    add->addWidget(e_payment_id);
    add->addWidget(btn_add_payment);
    add->addStretch(1);
    layout->addWidget(pnl_add_payment);

    get_payment_status_gauge = new QProgressBar(this);
    get_payment_status_gauge->setObjectName(QStringLiteral("get_payment_status_gauge"));
    // The gauge counts wait ticks from 0 to kPaymentWaitTicks, and payment_wait_ticked sets the
    // value directly; QProgressBar ignores values outside this range.
    get_payment_status_gauge->setRange(0, CashierHandlers::kPaymentWaitTicks);
    get_payment_status_gauge->setAccessibleName(QStringLiteral("Payment status"));
    get_payment_status_gauge->setVisible(false);
    layout->addWidget(get_payment_status_gauge);
    layout->addStretch(1);

    CashierHandlers &h = *ctx.core.cashier_handlers;
    connect(e_payment_id, &QLineEdit::textChanged, this, &DepositFundsPage::payment_id_changed);
    connect(btn_add_payment, &QPushButton::clicked, this, &DepositFundsPage::add_payment_clicked);
    connect(&h, &CashierHandlers::payment_state_changed, this, &DepositFundsPage::show_payment_state);
    connect(&h, &CashierHandlers::payment_wait_ticked, get_payment_status_gauge, &QProgressBar::setValue);
    // Sets the initial enabled state of the Buy buttons from the game data present now.
    show_card_offers();
}

void DepositFundsPage::show_card_offers()
{
    for (std::size_t i = 0; i < btn_buy_top_up_card.size(); ++i) {
        const QString &url = ctx_.core.game.top_up_card_urls[i];
        btn_buy_top_up_card[i]->setEnabled(!url.isEmpty() && !is_empty_marker(url));
    }
}

void DepositFundsPage::payment_id_changed()
{
    // Only emptiness is tested here; the validator already keeps non-digits out.
    const bool given = !e_payment_id->text().isEmpty();
    set_field_colours(e_payment_id, given);
    btn_add_payment->setEnabled(given);
}

void DepositFundsPage::add_payment_clicked()
{
    // Guards against a click arriving while the field is empty, for instance one made before the
    // button state caught up.
    if (e_payment_id->text().isEmpty())
        return;
    if (!ctx_.desktop.confirm(this, cashier_text::confirm_add_payment.toString()))
        return;
    // The field is not cleared here; it stays readable while the payment is handled and is cleared
    // only when the state returns to Idle.
    ctx_.core.cashier_handlers->add_payment(e_payment_id->text());
}

void DepositFundsPage::show_payment_state()
{
    const auto state = ctx_.core.cashier_handlers->payment_state();
    // Every state but Idle disables the panel, so the Payment ID can be neither edited nor
    // submitted again while its payment is handled.
    pnl_add_payment->setEnabled(state == CashierHandlers::PaymentState::Idle);
    const bool waiting = state == CashierHandlers::PaymentState::Waiting;
    // Reset to 0 each time Waiting is shown, so a second payment's gauge does not start from the
    // value the first one ended on.
    if (waiting)
        get_payment_status_gauge->setValue(0);
    get_payment_status_gauge->setVisible(waiting);
    if (state == CashierHandlers::PaymentState::Idle) {
        e_payment_id->clear();
        // Must follow clear(): clearing a non-empty field emits textChanged, and
        // payment_id_changed then marks the empty field with set_field_colours(false) and disables
        // the button; this restores the normal colours and leaves the button disabled.
        set_field_colours(e_payment_id, true);
    }
}

} // namespace dk
