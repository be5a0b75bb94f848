// The administrator's server statistics, and the games-by-date history.

#include "core/net/wire_values.h"
#include "server/handlers/handlers.h"
#include "server/net/client_session.h"
#include "server/net/request.h"
#include "server/net/wire_line.h"
#include "server/request_stats.h"
#include "server/server_context.h"
#include "server/store/records.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace dk::srv {
namespace {

// The most record text, counted in characters plus 16 per record, that one games answer carries
// before later records are left off.
constexpr qsizetype kMaxPayload = 60'000;

// Rounds to whole microseconds before writing the shortest decimal, so 2.718281 ms is written from
// 2.718.
QString ms_text(double ms)
{
    return shortest_decimal(std::round(ms * 1000.0) / 1000.0);
}

} // namespace

// For each module 1..kModules, three values follow: request count, mean milliseconds and total
// milliseconds. Then come the time counting began, the current time and the busy milliseconds
// rounded to a whole number.
void handle_srs_data(ServerContext &ctx, ClientSession &session, const Request &)
{
    WireLine line(u"qz_get_srs_data_responce");
    for (int id = 1; id <= RequestStats::kModules; ++id) {
        const RequestStats::Module &m = ctx.stats.module(id);
        line.add(m.count);
        // A module with no requests reports a mean of 0 instead of dividing by zero.
        line.add(ms_text(m.count > 0 ? m.total_ms / double(m.count) : 0.0));
        line.add(ms_text(m.total_ms));
    }
    line.add(ctx.stats.since().time().toString(QStringLiteral("hh:mm:ss")));
    line.add(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    line.add(qint64(std::llround(ctx.stats.busy_ms())));
    session.send(line);
}

void handle_get_games(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // A date not in yyyy-MM-dd form is invalid and yields an empty list, answered with count "0".
    const QDate day = QDate::fromString(r.value(1), QStringLiteral("yyyy-MM-dd"));
    QList<QStringList> games = day.isValid() ? ctx.records.games_of(day) : QList<QStringList>();
    const qsizetype all = games.size();
    qsizetype bytes = 0, keep = 0;
    // Stops at the first record that would push the total past the cap, so with three records of
    // 30000 characters the sums are 30016 and then 60032, leaving one record and the count "1 of
    // 3".
    for (; keep < games.size(); ++keep) {
        bytes += record_text(games[keep]).size() + 16;
        if (bytes > kMaxPayload)
            break;
    }
    games = games.mid(0, keep);
    const QString count = keep < all ? QStringLiteral("%1 of %2").arg(keep).arg(all) : QString::number(all);
    session.send(WireLine(u"qz_get_games_responce").add_records(games).add(count));
}

} // namespace dk::srv
