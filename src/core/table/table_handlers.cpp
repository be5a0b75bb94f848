/*
 * Handles the server's reply to the player's bets and its broadcast of other players' bets, and
 * ties the BetBook to the game's phase signals. A reply code of 1, 2 or 3 reports a refusal; any
 * other code confirms the round's bets. Each fresh broadcast record adds a line to its room's log
 * and lowers that player's listed balance by the record's total.
 */
#include "core/table/table_handlers.h"

#include "core/game/field_views.h"
#include "core/game/line_fields.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"
#include "core/session/client_core.h"
#include "core/session/event_sounds.h"
#include "core/table/bet_texts.h"
#include "core/table/players_bets.h"

namespace dk {

TableHandlers::TableHandlers(ClientCore &core)
    : core_(core)
    , book_(core)
{
    // The message names are matched as the server spells them.
    core.dispatcher.on(u"qz_process_player_bets_responce",
                       [this](const QString &line) { on_process_player_bets_responce(line); });
    core.dispatcher.on(u"qz_broadcast_players_bets", [this](const QString &line) { on_broadcast_players_bets(line); });

    GameState &game = core.game;
    connect(&game, &GameState::round_started, this, [this] { book_.round_started(); });
    connect(&game, &GameState::after_game, this, [this] { book_.after_game(); });
    connect(&game, &GameState::game_started, this, [this] { book_.reset_state(); });
    connect(&game, &GameState::game_loaded, this, [this] { book_.reset_state(); });
    connect(&game, &GameState::leaving_game, this, [this] {
        // Placed bets are withdrawn before the exit request goes out.
        if (!core_.bets.placed.isEmpty())
            book_.clear_all();
    });
    // Joining resets the book; leaving with bets still placed withdraws them.
    connect(&game, &GameState::joined_room_changed, this, [this] {
        if (core_.game.has_joined()) {
            book_.reset_state();
        } else if (!core_.bets.placed.isEmpty()) {
            // Leaving the table takes every bet back before the exit goes out;
            // this catches any way out that did not.
            book_.clear_all();
        }
    });
}

void TableHandlers::on_process_player_bets_responce(const QString &line)
{
    const QStringList f = split_fields(line);
    // Field 1 carries the result; a shorter line is ignored.
    if (f.size() < 2)
        return;
    const QString &code = f[1];
    if (code == u"1") {
        core_.report({bet_texts::kWrongSession}, true, false);
    } else if (code == u"2") {
        core_.report({bet_texts::kWrongRound}, true, false);
    } else if (code == u"3") {
        core_.report({bet_texts::kWrongBalance}, true, false);
    } else {
        // Any code other than 1, 2 or 3 counts as success, and changed() lets the views show the
        // confirmed state.
        core_.bets.bets_state = BetsState::Confirmed;
        Q_EMIT core_.bets.changed();
        play_event_sound(core_, sound_files::after_bets_confirmed, true);
    }
}

void TableHandlers::on_broadcast_players_bets(const QString &line)
{
    const FieldViews f(line);
    if (f.count() < 2)
        return;
    // A message whose records cannot be split is dropped whole.
    const auto records = f.records();
    if (!records)
        return;

    GameState &game = core_.game;
    {
        // The block ends the batch before the scroll request and the leaders refresh go out.
        RoomsBatch batch(game);
        PlayerBetsView rec;
        for (QStringView record : *records) {
            // Stale or malformed records are skipped one by one; rec is overwritten only by a
            // usable one.
            if (read_player_bets_view(record, game.bets_stamp_floor, rec) != RecordVerdict::Use)
                continue;
            game.logs.append(rec.room, players_bets_log_line(rec.player, rec.bets, rec.total));
            PlayersList &players = *game.room(rec.room).players;
            const qsizetype at = players.index_of(rec.player);
            // A balance of 100 and a total of 25 give 75. A total above the balance goes negative;
            // only an overflow leaves the balance unchanged.
            qint64 balance = 0;
            // A player the room does not list has no balance to lower.
            if (at >= 0 && !__builtin_sub_overflow(players.at(at).balance, rec.total, &balance))
                players.set_balance_at(at, balance);
        }
    }
    game.logs.request_scroll();
    Q_EMIT game.active_leaders_refresh_requested();
}

} // namespace dk
