/*
 * Builds the games history, server statistics, virtual players and game journal, sends their
 * requests through the client core and feeds them their answers from the dispatcher. The journal
 * learns each round's landed number and each game's generator parameters from GameState signals,
 * and the verify methods compare regenerated numbers with what it recorded.
 */
#include "core/admin/admin_handlers.h"

#include "core/session/client_core.h"

namespace dk {

AdminHandlers::AdminHandlers(ClientCore &core)
    : games(core.avatars, [&core](const QString &line) { return core.send(line); })
    , srs([&core](const QString &line) { return core.send(line); })
    , virtual_players(core)
    , journal([&core] {
        // The journal's database path is the application folder followed directly by
        // "games.sqlite"; with no folder known the path is empty.
        const QString folder = core.session.application_folder;
        return folder.isEmpty() ? QString() : folder + QStringLiteral("games.sqlite");
    })
{
    GameState &g = core.game;
    const auto start_of_game = [&g] {
        return game_start_stamp(QDateTime::currentDateTime(), g.server_moment, g.game_start_moment);
    };
    // The connections use the journal as context, so they end when the journal is destroyed.
    QObject::connect(&g, &GameState::landed_number_pushed, &journal, [this, &g, start_of_game](const QString &number) {
        journal.record_round(g.game_id, g.current_round, number, start_of_game());
    });
    QObject::connect(
        &g, &GameState::rng_requested, &journal,
        [this, &g, start_of_game](const QString &k1, const QString &k2, const QString &seed, const QString &game_id) {
            // Parameters for a game other than the one running are stored without a start time.
            journal.record_parameters(game_id, k1, k2, seed, game_id == g.game_id ? start_of_game() : QString());
        });

    Dispatcher &d = core.dispatcher;
    d.on(u"qz_get_games_responce", [this](const QString &line) { games.on_response(line); });
    d.on(u"qz_get_srs_data_responce", [this](const QString &line) { srs.on_response(line); });
    d.on(u"qz_virtual_user_login_responce", [this](const QString &line) { virtual_players.on_login_response(line); });
    d.on(u"qz_virtual_join_game_responce", [this](const QString &line) { virtual_players.on_join_response(line); });
}

AdminHandlers::~AdminHandlers() = default;

GameVerification AdminHandlers::verify(const QString &game_id, const QString &k1, const QString &k2,
                                       const QString &seed, int count)
{
    return verify_game(game_id, k1, k2, seed, count, journal.game(game_id));
}

GameVerification AdminHandlers::verify_watched(const QString &game_id)
{
    const auto watched = journal.game(game_id);
    // Without a journal entry or its parameters, empty parameters and a zero count go to
    // verify_game, which decides the outcome.
    if (!watched || !watched->has_parameters())
        return verify_game(game_id, {}, {}, {}, 0, watched);
    return verify_game(game_id, watched->k1, watched->k2, watched->seed, 0, watched);
}

} // namespace dk
