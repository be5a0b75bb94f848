/*
 * Relays the core game state's signals to the windows of other subsystems, so each phase change
 * reaches them. The constructor is the only code: each lambda captures the Windows registry by
 * reference and checks its pointer before calling, so a window that has not been created yet, or
 * has been cleared, is skipped. The link object is the receiver context of every connection and is
 * parented to the main window part, so all connections end when that part is destroyed.
 */
#include "ui/game/game_windows_link.h"

#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/account/my_account.h"
#include "ui/admin/games.h"
#include "ui/cashier/cashier.h"
#include "ui/net/notification_window.h"
#include "ui/rng/rng_tester.h"
#include "ui/session/main_window.h"
#include "ui/table/enter_bet.h"
#include "ui/table/numbers_stats.h"
#include "ui/table/table_limits.h"
#include "ui/widgets/desktop.h"
#include "ui/windows.h"

#include <QToolButton>
#include <QWidget>

namespace dk {

GameWindowsLink::GameWindowsLink(UiContext &ctx, QWidget *main_window_part)
    : QObject(main_window_part)
    , ctx_(ctx)
{
    GameState &g = ctx.core.game;
    Windows &w = ctx.windows;
    // Both history windows get the same flag, and either one may be absent on its own.
    connect(&g, &GameState::history_searches_enabled, this, [&w](bool enabled) {
        if (w.games)
            w.games->set_search_enabled(enabled);
        if (w.cashier)
            w.cashier->set_searches_enabled(enabled);
    });
    connect(&g, &GameState::statistics_reset, this, [&w] {
        if (w.numbers_stats)
            w.numbers_stats->reset_statistics();
    });
    connect(&g, &GameState::landed_number_pushed, this, [&w](const QString &number) {
        if (w.numbers_stats)
            w.numbers_stats->count_landed_number(number);
    });
    connect(&g, &GameState::limits_changed, this, [&w] {
        if (w.table_limits)
            w.table_limits->refresh_limits();
    });
    connect(&g, &GameState::rng_requested, this,
            [&w](const QString &k1, const QString &k2, const QString &seed, const QString &game_id) {
                if (w.rng_tester)
                    w.rng_tester->load_and_run(k1, k2, seed, game_id);
            });
    connect(&g, &GameState::notification_requested, this, [&w](const QString &text) {
        if (w.notification)
            w.notification->show_notification(text);
    });
    connect(&g, &GameState::help_available, this, [&w](bool available) {
        if (w.main)
            w.main->set_tool_visible(w.main->tbtn_help, available);
    });
    // Without the main window neither the tool button nor the close below is reached.
    connect(&g, &GameState::my_account_available, this, [&w](bool available) {
        if (!w.main)
            return;
        // When the feature goes away, an open My Account window is closed first, so it does not
        // stay on screen behind a disabled button.
        if (!available && w.my_account && w.my_account->isVisible())
            w.my_account->close();
        w.main->tbtn_my_account->setEnabled(available);
    });
    connect(&g, &GameState::after_game, this, [&w] {
        if (w.enter_bet)
            w.enter_bet->cancel_if_open();
    });

}

} // namespace dk
