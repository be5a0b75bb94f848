/*
 * Forward-declares every window class and gathers one pointer to each in Windows, so code can
 * reach any window through this header without including the windows' own headers; each pointer is
 * null until its window is made.
 */
#pragma once

namespace dk {

// Declarations are enough because Windows holds only pointers; code that calls into a window
// includes that window's header.
class Tf_main;
class Tf_info;
class Tf_login;
class Tf_password_reset;
class Tf_referral;
class Tf_my_account;
class Tf_my_dashboard;
class Tf_set_my_avatar;
class Tf_roulette;
class Tf_enter_bet;
class Tf_game_entry_confirmation;
class Tf_roulette_table_limits;
class Tf_random_numbers_stats;
class Tf_rng_tester;
class Tf_cashier;
class Tf_games;
class Tf_admin_module;
class Tf_game_verification;
class Tf_show_avatar;
class Tf_show_avatars;
class Tf_options;
class Tf_forced_logout;
class Tf_notification;
class Tf_welcome_screen;

// Every window of one client, made once at start in this order and kept until
// the client ends; windows are shown and hidden, never made again.
struct Windows {
    Tf_main *main = nullptr;
    Tf_info *info = nullptr;
    Tf_login *login = nullptr;
    Tf_password_reset *password_reset = nullptr;
    Tf_referral *referral = nullptr;
    Tf_my_account *my_account = nullptr;
    Tf_my_dashboard *my_dashboard = nullptr;
    Tf_set_my_avatar *set_my_avatar = nullptr;
    Tf_roulette *roulette = nullptr;
    Tf_enter_bet *enter_bet = nullptr;
    Tf_game_entry_confirmation *game_entry_confirmation = nullptr;
    // Some field names drop parts of their class names, as table_limits does for
    // Tf_roulette_table_limits.
    Tf_roulette_table_limits *table_limits = nullptr;
    Tf_random_numbers_stats *numbers_stats = nullptr;
    Tf_rng_tester *rng_tester = nullptr;
    Tf_cashier *cashier = nullptr;
    Tf_games *games = nullptr;
    Tf_admin_module *admin = nullptr;
    Tf_game_verification *game_verification = nullptr;
    Tf_show_avatar *show_avatar = nullptr;
    Tf_show_avatars *show_avatars = nullptr;
    Tf_options *options = nullptr;
    Tf_forced_logout *forced_logout = nullptr;
    Tf_notification *notification = nullptr;
    Tf_welcome_screen *welcome = nullptr;
};

} // namespace dk
