/*
 * Declares the request routing table's entry type, the shared login helpers and every request
 * handler. A command text such as "qz_user_login&" is looked up with find_route, which gives
 * nullptr for an unknown command. The Route it returns names the handler, the fewest values the
 * line must carry and which kind of connection may use it. Every handler has the same signature:
 * it gets the shared ServerContext, the requesting session and the parsed request, and sends any
 * answer through the session.
 */
#pragma once

#include <QStringView>

namespace dk::srv {

struct ServerContext;
struct Request;
class ClientSession;

using Handler = void (*)(ServerContext &ctx, ClientSession &session, const Request &request);

// Who a route admits: any connection, one with a player logged in, or an administrator's.
enum class Access { Anyone, Player, Admin };

// One entry of the routing table, tying a command's exact text to its handler and its entry
// conditions.
struct Route {
    QStringView command;
    Handler handler;
    int min_values; // fewer values: the line is ignored
    Access access;
};

// The route of a request command ("qz_user_login&"), or nullptr.
const Route *find_route(QStringView command);

// After a successful login, and when a player leaves.
void welcome_player(ServerContext &ctx, ClientSession &session);
// Logs the account out of its connection: leaves its seats, tells everyone.
void log_out_account(ServerContext &ctx, ClientSession &session, qint64 account_id);

// Handlers, by area.
void handle_search_sn(ServerContext &, ClientSession &, const Request &);
void handle_check_player_name(ServerContext &, ClientSession &, const Request &);
void handle_check_email(ServerContext &, ClientSession &, const Request &);
void handle_check_referral_code(ServerContext &, ClientSession &, const Request &);
void handle_update_register(ServerContext &, ClientSession &, const Request &);
void handle_reset_password(ServerContext &, ClientSession &, const Request &);

// Login state, login and logout for the connection's account.
void handle_login_status(ServerContext &, ClientSession &, const Request &);
void handle_login(ServerContext &, ClientSession &, const Request &);
void handle_logout(ServerContext &, ClientSession &, const Request &);

void handle_join(ServerContext &, ClientSession &, const Request &);
void handle_exit(ServerContext &, ClientSession &, const Request &);
void handle_bets(ServerContext &, ClientSession &, const Request &);
void handle_earnings(ServerContext &, ClientSession &, const Request &);

// The players list, fan choices and avatars.
void handle_get_players(ServerContext &, ClientSession &, const Request &);
void handle_set_lover(ServerContext &, ClientSession &, const Request &);
void handle_remove_lover(ServerContext &, ClientSession &, const Request &);
void handle_upload_avatar(ServerContext &, ClientSession &, const Request &);
void handle_download_avatar(ServerContext &, ClientSession &, const Request &);

// handle_history_search serves several history commands and builds its reply name from the command
// it got.
void handle_history_search(ServerContext &, ClientSession &, const Request &);
void handle_add_payment(ServerContext &, ClientSession &, const Request &);
void handle_payment_status(ServerContext &, ClientSession &, const Request &);
void handle_withdraw(ServerContext &, ClientSession &, const Request &);

// Administrator-only statistics and the games history by date.
void handle_srs_data(ServerContext &, ClientSession &, const Request &);
void handle_get_games(ServerContext &, ClientSession &, const Request &);

} // namespace dk::srv
