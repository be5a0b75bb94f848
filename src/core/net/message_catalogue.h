/*
 * Holds the fixed tables of server command names and client request prefixes as compile-time
 * string views, plus the gate value that message_gate returns for a name. Dispatcher::on asks for
 * the gate when a handler is bound and stores whether it is Gated. Dispatcher::dispatch_line then
 * refuses gated names until the game data is loaded. The request entries keep their trailing "&",
 * so each one is a command name together with its first separator.
 */
#pragma once

#include <QStringView>

#include <array>

namespace dk {

// Every line the server sends, by command name, in the order the dispatcher
// compares them. The first list is always accepted; the second only once the
// game data is loaded.
inline constexpr std::array<QStringView, 29> kAlwaysAcceptedMessages = {
    u"qz_get_user_login_status_responce",
    u"qz_search_sn_responce",
    u"qz_check_player_name_responce",
    u"qz_check_email_responce",
    u"qz_check_referral_code_responce",
    u"qz_update_register_my_account_responce",
    u"qz_reset_password_responce",
    u"qz_user_login_responce",
    u"qz_virtual_user_login_responce",
    u"qz_load_game_responce",
    u"qz_broadcast_game_players",
    u"qz_upload_avatar_responce",
    u"qz_download_avatar_responce",
    u"qz_get_players_responce",
    u"qz_get_fans_responce",
    u"qz_set_my_lover_responce",
    u"qz_remove_my_lover_responce",
    u"qz_get_srs_data_responce",
    u"qz_get_games_responce",
    u"qz_get_deposits_responce",
    u"qz_get_tickets_responce",
    u"qz_get_referrals_responce",
    u"qz_get_referral_earnings_responce",
    u"qz_get_winnings_responce",
    u"qz_get_withdraws_responce",
    u"qz_withdraw_responce",
    u"qz_add_payment_responce",
    u"qz_get_payment_status_responce",
    u"qz_broadcast_new_player_event",
};

// A name found here makes Dispatcher::on mark its handler as gated. If a name were in both lists
// it would count as Always, because message_gate searches the first list first. The size in each
// std::array must grow with each name added; more initializers than the size do not compile.
inline constexpr std::array<QStringView, 22> kGatedMessages = {
    u"qz_before_game",
    u"qz_start_game",
    u"qz_broadcast_login_events",
    u"qz_broadcast_logout_events",
    u"qz_broadcast_change_lover_events",
    u"qz_join_game_responce",
    u"qz_virtual_join_game_responce",
    u"qz_broadcast_join_game_events",
    u"qz_exit_game_responce",
    u"qz_broadcast_exit_game_events",
    u"qz_round_start",
    u"qz_process_player_bets_responce",
    u"qz_broadcast_players_bets",
    u"qz_round_stop",
    u"qz_before_round_winners",
    u"qz_broadcast_round_winners",
    u"qz_after_round_winners",
    u"qz_end_game",
    u"qz_after_game",
    u"qz_get_player_earnings_responce",
    u"qz_force_all_players_exit_game",
    u"qz_force_all_players_logout",
};

// Every request the client sends (what the server must understand).
inline constexpr std::array<QStringView, 30> kRequests = {
    u"qz_search_sn&",
    u"qz_get_user_login_status&",
    u"qz_user_login&",
    u"qz_user_logout&",
    u"qz_check_player_name&",
    u"qz_check_email&",
    u"qz_update_register_my_account&",
    u"qz_check_referral_code&",
    u"qz_reset_password&",
    u"qz_upload_avatar&",
    u"qz_download_avatar&",
    u"qz_get_players&",
    u"qz_set_my_lover&",
    u"qz_remove_my_lover&",
    u"qz_join_game&",
    u"qz_exit_game&",
    u"qz_process_player_bets&",
    u"qz_get_player_earnings&",
    u"qz_get_deposits&",
    u"qz_get_tickets&",
    u"qz_get_referrals&",
    u"qz_get_referral_earnings&",
    u"qz_get_winnings&",
    u"qz_get_withdraws&",
    u"qz_get_fans&",
    u"qz_add_payment&",
    u"qz_get_payment_status&",
    u"qz_withdraw&",
    u"qz_get_games&",
    u"qz_get_srs_data&",
};

// Unknown is the first enumerator, so a value-initialized MessageGate is Unknown. Dispatcher::on
// asserts against it and, where Q_ASSERT_X is compiled out, silently drops the binding.
enum class MessageGate { Unknown, Always, Gated };

// Exact, case-sensitive look-up of an incoming command name.
MessageGate message_gate(QStringView name);

} // namespace dk
