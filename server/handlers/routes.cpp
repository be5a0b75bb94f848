/*
 * Maps the text of an incoming command, trailing '&' included, to the route entry that serves it.
 * Each entry holds the command text, its handler, a number and an access level, and several
 * history commands share one handler.
 */
#include "server/handlers/handlers.h"

#include <array>

namespace dk::srv {

const Route *find_route(QStringView command)
{
    // Built once, on the first call. The size must be raised with each new entry: more
    // initializers than the size fail to compile, while fewer leave empty entries at the end that
    // the lookup still visits.
    static const std::array<Route, 30> routes = {{
        {u"qz_search_sn&", handle_search_sn, 2, Access::Anyone},
        {u"qz_get_user_login_status&", handle_login_status, 0, Access::Anyone},
        {u"qz_user_login&", handle_login, 4, Access::Anyone},
        {u"qz_user_logout&", handle_logout, 1, Access::Player},
        {u"qz_check_player_name&", handle_check_player_name, 1, Access::Anyone},
        {u"qz_check_email&", handle_check_email, 2, Access::Anyone},
        {u"qz_update_register_my_account&", handle_update_register, 11, Access::Anyone},
        {u"qz_check_referral_code&", handle_check_referral_code, 1, Access::Anyone},
        {u"qz_reset_password&", handle_reset_password, 3, Access::Anyone},
        {u"qz_upload_avatar&", handle_upload_avatar, 0, Access::Player},
        {u"qz_download_avatar&", handle_download_avatar, 1, Access::Player},
        {u"qz_get_players&", handle_get_players, 1, Access::Player},
        {u"qz_set_my_lover&", handle_set_lover, 2, Access::Player},
        {u"qz_remove_my_lover&", handle_remove_lover, 1, Access::Player},
        {u"qz_join_game&", handle_join, 2, Access::Player},
        {u"qz_exit_game&", handle_exit, 1, Access::Player},
        {u"qz_process_player_bets&", handle_bets, 5, Access::Player},
        {u"qz_get_player_earnings&", handle_earnings, 1, Access::Player},
        {u"qz_get_deposits&", handle_history_search, 3, Access::Player},
        {u"qz_get_tickets&", handle_history_search, 3, Access::Player},
        {u"qz_get_referrals&", handle_history_search, 3, Access::Player},
        {u"qz_get_referral_earnings&", handle_history_search, 3, Access::Player},
        {u"qz_get_winnings&", handle_history_search, 3, Access::Player},
        {u"qz_get_withdraws&", handle_history_search, 3, Access::Player},
        {u"qz_get_fans&", handle_history_search, 3, Access::Player},
        {u"qz_add_payment&", handle_add_payment, 2, Access::Player},
        {u"qz_get_payment_status&", handle_payment_status, 2, Access::Player},
        {u"qz_withdraw&", handle_withdraw, 3, Access::Player},
        {u"qz_get_games&", handle_get_games, 1, Access::Player},
        {u"qz_get_srs_data&", handle_srs_data, 0, Access::Admin},
    }};
    // A linear scan with an exact match that is case and '&' included; the first matching entry
    // wins.
    for (const Route &r : routes) {
        if (r.command == command)
            return &r;
    }
    // Null for any command not listed, so the caller must check before using the route.
    return nullptr;
}

} // namespace dk::srv
