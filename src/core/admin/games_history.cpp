/*
 * Asks the server for one day's games, parses the answer into GameRecords and a two-column grid,
 * and asks the avatar cache for every picture the records name. The waiting flag is raised by
 * request and lowered once an answer has been handled, with waiting_changed emitted each time it
 * actually changes.
 */
#include "core/admin/games_history.h"

#include "core/account/avatar_cache.h"
#include "core/game/line_fields.h"

#include <QSet>

namespace dk {

GamesHistory::GamesHistory(AvatarCache &avatars, Send send, QObject *parent)
    : QObject(parent)
    , grid({{QStringLiteral("auto_id"), QString()}, {QStringLiteral("game_start"), QStringLiteral("Game Start")}})
    , avatars_(avatars)
    , send_(std::move(send))
{
}

const GameRecord *GamesHistory::game(int row) const
{
    return row >= 0 && row < games_.size() ? &games_[row] : nullptr;
}

void GamesHistory::set_waiting(bool waiting)
{
    // Repeated calls with the same value emit nothing.
    if (waiting_ == waiting)
        return;
    waiting_ = waiting;
    Q_EMIT waiting_changed(waiting);
}

void GamesHistory::request(const QDate &day)
{
    set_waiting(true);
    send_(request_line(u"qz_get_games&", {day.toString(QStringLiteral("yyyy-MM-dd"))}));
}

void GamesHistory::on_response(const QString &line)
{
    const LineFields f(line);
    // A missing or unreadable count counts as zero and yields an empty history.
    const int count = f.int32(1).value_or(0);
    QList<GameRecord> games;
    if (count > 0) {
        const QStringList records = read_records(count, QStringView(f[2]));
        // Each picture named in the answer is asked for once, however many
        // places show it.
        QSet<QString> ensured;
        auto ensure = [&](const QString &name, const QString &digest) {
            if (name.isEmpty() || is_empty_marker(name))
                return;
            // The newline joins name and digest into one key, so the same name with another digest
            // is still asked for.
            const QString key = name + u'\n' + digest;
            if (ensured.contains(key))
                return;
            ensured.insert(key);
            avatars_.ensure_avatar(name, digest);
        };
        for (const QString &record : records) {
            auto game = parse_game_record(split_fields(record, kRecordSeparators));
            // Records short of 92 values are skipped; auto_id counts only kept games, so rows stay
            // numbered without gaps.
            if (!game)
                continue;
            game->auto_id = QString::number(games.size() + 1);
            for (const RoomResult &room : game->rooms) {
                for (const KeeperResult &k : room.keepers) {
                    ensure(k.player, k.player_digest);
                    ensure(k.lover, k.lover_digest);
                }
            }
            games.append(*game);
        }
    }
    QList<QStringList> rows;
    rows.reserve(games.size());
    for (const GameRecord &g : std::as_const(games))
        rows.append({g.auto_id, g.game_start});
    games_ = std::move(games);
    // The server's count text is shown only when at least one game parsed.
    status_text_ = games_.isEmpty() ? QStringLiteral("Results Count: 0") : QStringLiteral("Results Count: ") + f[3];
    grid.set_rows(std::move(rows));
    Q_EMIT games_changed();
    // Waiting ends after the grid update and games_changed, so listeners see the new rows first.
    set_waiting(false);
}

} // namespace dk
