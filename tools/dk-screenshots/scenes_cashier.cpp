/*
 * Renders the cashier's balances and its three history searches against a scripted server. The
 * harness connects and receives a login answer. The scene then writes the game data it needs
 * straight into GameState and announces it loaded. A payment and a withdrawal run through the
 * cashier handlers for the balances picture. Each search then goes through search(), which clicks
 * a tab's button and answers the request it sends.
 */
#include "shots.h"

#include "client_harness.h"
#include "core/cashier/cashier_handlers.h"
#include "core/game/game_state.h"
#include "ui/cashier/cashier.h"
#include "ui/cashier/history_search_tab.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cstdio>

namespace dk::shots {
namespace {

// Clicks a tab's Search and lets the scripted server answer it.
void search(test::ClientHarness &h, Tf_cashier *cashier, SearchKind kind, const QString &response)
{
    HistorySearchTab *tab = cashier->search_tab(kind);
    cashier->pc_cashier->setCurrentWidget(tab);
    tab->btn_search->click();
    // Waits up to 2 seconds for the request before answering, so the response reaches the server
    // connection only after the tab has asked.
    h.server.wait_for_request(search_kind(kind).request, 2000);
    h.server.send_line(response);
    // A re-enabled Search button is taken as the sign the answer was handled; on timeout the run
    // only prints a note, then still selects row 0 and saves.
    if (!QTest::qWaitFor([tab] { return tab->btn_search->isEnabled(); }, 2000))
        std::printf("no response to %s\n", qPrintable(search_kind(kind).request));
    tab->dbg->selectRow(0);
}

} // namespace

void scenes_cashier(Shots &shots)
{
    test::ClientHarness h;
    // Without a connection the scene saves nothing.
    if (!h.connect_only())
        return;
    h.server.send_line(QStringLiteral(
        "qz_user_login_responce&0&8812&anna&bob&`&7&12&3&60&130.5&3.5&anna@example.org&likes red&0"));
    // If the login answer is not taken within 3 seconds, the scene ends without pictures.
    if (!QTest::qWaitFor([&h] { return h.core().session.logged_in; }, 3000))
        return;
    GameState &g = h.core().game;
    g.top_up_card_urls = {QStringLiteral("https://orvanta.example/cards/25"), QStringLiteral("https://orvanta.example/cards/50"),
                          QStringLiteral("https://orvanta.example/cards/100"), QStringLiteral("`")};
    g.minimum_withdrawal = 10;
    g.currency_types = {QStringLiteral("BTC"), QStringLiteral("ETH"), QStringLiteral("LTC"), QStringLiteral("USDT")};
    // GameState is filled by hand first, then game_loaded is emitted and the dispatcher marked
    // loaded.
    Q_EMIT g.game_loaded();
    h.core().dispatcher.set_game_data_loaded();

    Tf_cashier *cashier = h.windows().cashier;
    cashier->show();
    // A payment approved, then a withdrawal to the deposits.
    h.server.send_line(QStringLiteral("qz_add_payment_responce&4410982231175&0"));
    QTest::qWait(50);
    // The payment timer is stopped after the payment answer, so only the scripted status answer
    // follows it.
    h.core().cashier_handlers->payment_timer().stop();
    h.server.send_line(QStringLiteral("qz_get_payment_status_responce&4410982231175&25&0"));
    QTest::qWait(50);
    // The 30 withdrawn here reappears in the second withdraws record below, and the payment id
    // reappears as the third deposit.
    h.core().cashier_handlers->withdraw({QStringLiteral("30"), false, QString(), QString()});
    h.server.send_line(QStringLiteral("qz_withdraw_responce&1&in&115&100.5&3.5"));
    QTest::qWait(50);
    shots.save(cashier, QStringLiteral("cashier_balances"));

    search(h, cashier, SearchKind::Deposits,
           QStringLiteral("qz_get_deposits_responce&3&{1}welcome~100~2026-12-10 09:12:44{/1}"
                          "{2}7716203358841~50~2026-12-11 18:40:03{/2}{3}4410982231175~25~2026-12-12 20:15:31{/3}&3"));
    shots.save(cashier, QStringLiteral("cashier_deposits"));
    search(h, cashier, SearchKind::Winnings,
           QStringLiteral("qz_get_winnings_responce&3&{1}41~20261211-0007~anna~bob~250~21:04:10~2026-12-11{/1}"
                          "{2}57~20261212-0003~anna~`~85.5~19:33:52~2026-12-12{/2}"
                          "{3}60~20261212-0005~bob~anna~40~20:41:07~2026-12-12{/3}&3"));
    shots.save(cashier, QStringLiteral("cashier_winnings"));
    search(h, cashier, SearchKind::Withdraws,
           QStringLiteral("qz_get_withdraws_responce&2&{1}12~40~ext~BTC~bc1qxy2kgdygjrsqtzq2n0yrf2493p83kkfjhx0wlh~1~"
                          "10:02:19~2026-12-11~2026-12-11 15:20:00{/1}{2}15~30~in~`~`~1~20:16:02~2026-12-12~"
                          "2026-12-12 20:16:02{/2}&2"));
    shots.save(cashier, QStringLiteral("cashier_withdraws"));
    cashier->hide();
}

} // namespace dk::shots
