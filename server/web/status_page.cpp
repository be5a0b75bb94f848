/*
 * Gathers the server's live state into JSON and renders that same JSON as the status page, so the
 * HTML and JSON answers carry the same values. server_status reads the game cycle, each room in
 * all_rooms() order, the session hub's user count and the rounds option. status_page only reads
 * the object back, escaping every text value and formatting the numbers. The three name helpers
 * turn the game's enums into the words both forms show.
 */
#include "server/web/status_page.h"

#include "server/game/game_cycle.h"
#include "server/game_server.h"
#include "server/net/session_hub.h"
#include "server/web/site_html.h"

#include <QDateTime>
#include <QJsonArray>

namespace dk::srv {
namespace {

// Any stage not named in the switch, Pause included, falls to "pause". phase_name and
// room_state_name end the same way, with "none" and "canceled".
QString stage_name(GameCycle::Stage stage)
{
    switch (stage) {
    case GameCycle::Stage::TicketSales:
        return QStringLiteral("ticket sales");
    case GameCycle::Stage::Playing:
        return QStringLiteral("running");
    case GameCycle::Stage::Pause:
        break;
    }
    return QStringLiteral("pause");
}

QString phase_name(GameCycle::Phase phase)
{
    switch (phase) {
    case GameCycle::Phase::BetsOpen:
        return QStringLiteral("bets open");
    case GameCycle::Phase::BetsClosed:
        return QStringLiteral("bets closed");
    case GameCycle::Phase::None:
        break;
    }
    return QStringLiteral("none");
}

QString room_state_name(RoomState state)
{
    switch (state) {
    case RoomState::TicketSales:
        return QStringLiteral("ticket sales");
    case RoomState::Running:
        return QStringLiteral("running");
    case RoomState::Over:
        return QStringLiteral("game over");
    case RoomState::Canceled:
        break;
    }
    return QStringLiteral("canceled");
}

} // namespace

QJsonObject server_status(GameServer &server)
{
    const GameCycle &game = server.game();
    QJsonArray rooms;
    for (const RoomInfo &info : all_rooms()) {
        // One object per room, looked up in the cycle by its id. Price and state_code go only into
        // the JSON; the page shows neither.
        const Room &room = game.room(info.id);
        rooms.append(QJsonObject{
            {QStringLiteral("code"), info.code.toString()},
            {QStringLiteral("price"), info.price},
            {QStringLiteral("state"), room_state_name(room.state)},
            {QStringLiteral("state_code"), state_code(room.state)},
            {QStringLiteral("mode"), room.dasher ? QStringLiteral("Dasher") : QStringLiteral("Keepers")},
            {QStringLiteral("players"), int(room.entries.size())},
            {QStringLiteral("tickets"), room.tickets},
        });
    }
    // "up" is always true. server_time is the local clock as HH:mm:ss, with no date.
    return QJsonObject{
        {QStringLiteral("up"), true},
        {QStringLiteral("server_time"), QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("users_online"), server.hub().users_online()},
        {QStringLiteral("game"),
         QJsonObject{
             {QStringLiteral("id"), game.game_id()},
             {QStringLiteral("stage"), stage_name(game.stage())},
             {QStringLiteral("start_time"), game.game_start_time()},
             {QStringLiteral("round"), game.current_round()},
             {QStringLiteral("rounds"), server.options().rounds},
             {QStringLiteral("phase"), phase_name(game.phase())},
             {QStringLiteral("seconds_left"), game.seconds_left()},
         }},
        {QStringLiteral("rooms"), rooms},
    };
}

QString status_page(const QJsonObject &status)
{
    const QJsonObject game = status.value(u"game").toObject();
    QString rows;
    // A missing or non-array rooms value gives an empty loop and a table with the header row only.
    for (const QJsonValue &v : status.value(u"rooms").toArray()) {
        const QJsonObject r = v.toObject();
        // The three-string arg fills %1 to %3, then players and tickets fill %4 and %5 as
        // integers. Only the texts are escaped.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td class=\"num\">%4</td>"
                               "<td class=\"num\">%5</td></tr>\n")
                    .arg(html(r.value(u"code").toString()), html(r.value(u"state").toString()),
                         html(r.value(u"mode").toString()))
                    .arg(r.value(u"players").toInt())
                    .arg(r.value(u"tickets").toInt());
    }
    // Each arg fills the lowest placeholder still open, so the chain runs %1 to %10 in order, with
    // the three-string call taking %3 to %5. rows goes in last and unescaped, as its cells were
    // escaped above.
    const QString body =
        QStringLiteral("<p><b>The game server is up.</b> Server time %1; %2 users online.</p>\n"
                       "<h2>Current game</h2>\n<div class=\"wide\"><table>\n<tr><th>Game</th><td>%3</td></tr>\n"
                       "<tr><th>Stage</th><td>%4 (since or at %5)</td></tr>\n"
                       "<tr><th>Round</th><td>%6 of %7, %8, %9 s left</td></tr>\n</table></div>\n"
                       "<h2>Rooms</h2>\n<div class=\"wide\"><table><tr><th>Room</th><th>State</th><th>Mode</th>"
                       "<th>Players</th><th>Tickets</th></tr>\n%10</table></div>\n"
                       "<p>This page as data: ask for <code>application/json</code>.</p>\n")
            .arg(html(status.value(u"server_time").toString()))
            .arg(status.value(u"users_online").toInt())
            .arg(html(game.value(u"id").toString()), html(game.value(u"stage").toString()),
                 html(game.value(u"start_time").toString()))
            .arg(game.value(u"round").toInt())
            .arg(game.value(u"rounds").toInt())
            .arg(html(game.value(u"phase").toString()))
            .arg(game.value(u"seconds_left").toInt())
            .arg(rows);
    return site_page(u"Server status", body);
}

} // namespace dk::srv
