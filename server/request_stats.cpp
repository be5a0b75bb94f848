/*
 * Counts runs and total time per module for the administrator's statistics, using module numbers
 * from 1 to kModules. module_of_request maps a request's command prefix to its number, and add
 * records one timed run into that module's slot and into the overall busy time.
 */
#include "server/request_stats.h"

#include <QHash>

namespace dk::srv {

RequestStats::RequestStats()
    : since_(QDateTime::currentDateTime())
{}

void RequestStats::add(int module, double ms)
{
    // Numbers outside 1..kModules are dropped, including the 0 that module_of_request gives
    // unknown commands, so modules_ is only indexed from 0 to 59; add(1, 2.5) lands in
    // modules_[0].
    if (module < 1 || module > kModules)
        return;
    Module &m = modules_[std::size_t(module - 1)];
    ++m.count;
    m.total_ms += ms;
    busy_ms_ += ms;
}

int RequestStats::module_of_request(QStringView command)
{
    static const QHash<QString, int> modules = {
        {QStringLiteral("qz_search_sn&"), 1},
        {QStringLiteral("qz_update_register_my_account&"), 2},
        {QStringLiteral("qz_check_player_name&"), 3},
        {QStringLiteral("qz_reset_password&"), 4},
        {QStringLiteral("qz_check_email&"), 5},
        {QStringLiteral("qz_check_referral_code&"), 6},
        {QStringLiteral("qz_get_user_login_status&"), 7},
        {QStringLiteral("qz_user_login&"), 8},
        {QStringLiteral("qz_user_logout&"), 9},
        {QStringLiteral("qz_join_game&"), 10},
        {QStringLiteral("qz_exit_game&"), 11},
        {QStringLiteral("qz_process_player_bets&"), 15},
        {QStringLiteral("qz_get_tickets&"), 17},
        {QStringLiteral("qz_get_referrals&"), 18},
        {QStringLiteral("qz_get_referral_earnings&"), 19},
        {QStringLiteral("qz_get_winnings&"), 20},
        {QStringLiteral("qz_get_deposits&"), 21},
        {QStringLiteral("qz_get_withdraws&"), 22},
        {QStringLiteral("qz_get_games&"), 23},
        {QStringLiteral("qz_upload_avatar&"), 25},
        {QStringLiteral("qz_download_avatar&"), 26},
        {QStringLiteral("qz_get_players&"), 27},
        {QStringLiteral("qz_get_fans&"), 28},
        {QStringLiteral("qz_set_my_lover&"), 29},
        {QStringLiteral("qz_remove_my_lover&"), 30},
        {QStringLiteral("qz_get_player_earnings&"), 31},
        {QStringLiteral("qz_withdraw&"), 32},
        {QStringLiteral("qz_add_payment&"), 33},
        {QStringLiteral("qz_get_payment_status&"), 34},
    };
    // Matches the whole command text including its trailing '&'; a command absent from the table,
    // or spelled any other way, yields 0.
    return modules.value(command.toString(), 0);
}

} // namespace dk::srv
