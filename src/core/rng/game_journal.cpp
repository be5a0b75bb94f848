/*
 * Keeps an SQLite journal of the games this client watched, through a Qt SQL connection of its own
 * that opens lazily on the first record or query. Writes are upserts into one games row per game
 * id and one rounds row per round. The start stamp is kept from whichever write brings it first.
 * game_start_stamp turns a time of day sent by the server into a dated stamp, using this machine's
 * clock.
 */
#include "core/rng/game_journal.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace dk {

namespace {

Q_LOGGING_CATEGORY(lc_journal, "dk.journal")

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS games (game_id TEXT PRIMARY KEY, watched_at TEXT NOT NULL, "
    "k1 TEXT, k2 TEXT, seed TEXT, started_at TEXT)",
    "CREATE TABLE IF NOT EXISTS rounds (game_id TEXT NOT NULL, round INTEGER NOT NULL, number TEXT NOT NULL, "
    "PRIMARY KEY (game_id, round))",
};

// Local wall time as watched_at; this fixed-width form sorts as text in time order, which the
// ORDER BY in finished_games relies on.
QString now_text()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

constexpr qint64 kDaySeconds = 24 * 60 * 60;

qint64 time_of_day(qint64 seconds)
{
    // A true modulo: -10 gives 86390, where the plain remainder would give -10.
    return ((seconds % kDaySeconds) + kDaySeconds) % kDaySeconds;
}

// NULL in the journal for a value not known.
QVariant known(const QString &text)
{
    // Giving NULL rather than "" lets COALESCE in the upserts keep an earlier stamp.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Example: local 10:00:00 and server 11:00:00 give offset 3600; a start at 10:30:00 is 1800
// seconds before server time, so the stamp is today 10:00 + 3600 - 1800 = 10:30. A start at 23:50
// seen at server 00:10 gives since_start 1200, which lands on the previous day.
QString game_start_stamp(const QDateTime &local_now, qint64 server_moment, int start_moment)
{
    // Worked out on the wall-clock reading, free of daylight-saving steps.
    const QDateTime wall(local_now.date(), local_now.time(), Qt::UTC);
    const qint64 server_time = time_of_day(server_moment);
    qint64 offset = time_of_day(server_time - wall.time().msecsSinceStartOfDay() / 1000);
    // The offset is folded into -12h..+12h, so a server a little behind the local clock gives a
    // small negative offset, not nearly a whole day.
    if (offset >= kDaySeconds / 2)
        offset -= kDaySeconds;
    const qint64 since_start = time_of_day(server_time - start_moment);
    return wall.addSecs(offset - since_start).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

GameJournal::GameJournal(std::function<QString()> file_path, QObject *parent)
    : QObject(parent)
    , file_path_(std::move(file_path))
    , connection_(QStringLiteral("dk-journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

GameJournal::~GameJournal()
{
    if (!tried_)
        return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

bool GameJournal::ensure_open()
{
    if (tried_)
        return open_;
    const QString path = file_path_ ? file_path_() : QString();
    // tried_ stays false here, so the next call asks for the path again.
    if (path.isEmpty())
        return false; // asked again once the folder is known
    // From here on, any failure is final: later calls return open_ without a new attempt.
    tried_ = true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        qCWarning(lc_journal, "no SQLite driver: games are not journaled");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    if (!db.open()) {
        qCWarning(lc_journal, "%s: %s", qPrintable(path), qPrintable(db.lastError().text()));
        return false;
    }
    open_ = true;
    // A write that a crash interrupts leaves the journal as it was before it.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The && stops at the first statement that fails, so no later schema statement runs on a file
    // that is not ours.
    bool ours = true;
    for (const char *sql : kSchema)
        ours = ours && exec(QString::fromLatin1(sql));
    // A journal from before games kept their start time gains the column.
    ours = ours && (has_start_column() || exec(QStringLiteral("ALTER TABLE games ADD COLUMN started_at TEXT")));
    if (!ours) {
        // Not a journal of ours (or damaged): left untouched, not used.
        db.close();
        open_ = false;
    }
    return open_;
}

bool GameJournal::has_start_column()
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("PRAGMA table_info(games)")))
        return false;
    while (q.next()) {
        // Column 1 of table_info is the column name.
        if (q.value(1).toString() == u"started_at")
            return true;
    }
    return false;
}

// Values bind by position, in the order given. Errors are logged and reported as false; the
// record_ methods do not check the result.
bool GameJournal::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(sql)) {
        qCWarning(lc_journal, "%s", qPrintable(q.lastError().text()));
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        qCWarning(lc_journal, "%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

void GameJournal::record_round(const QString &game_id, int round, const QString &number, const QString &started_at)
{
    // Checked before ensure_open, so a bad call does not trigger an open attempt.
    if (game_id.isEmpty() || round <= 0 || !ensure_open())
        return;
    // Only the first write for a game sets watched_at; later ones only fill a started_at that is
    // still NULL.
    exec(QStringLiteral("INSERT INTO games (game_id, watched_at, started_at) VALUES (?, ?, ?) ON CONFLICT (game_id) "
                        "DO UPDATE SET started_at = COALESCE(games.started_at, excluded.started_at)"),
         {game_id, now_text(), known(started_at)});
    // A round recorded again replaces the number kept for it.
    exec(QStringLiteral("INSERT OR REPLACE INTO rounds (game_id, round, number) VALUES (?, ?, ?)"),
         {game_id, round, number});
    Q_EMIT changed();
}

void GameJournal::record_parameters(const QString &game_id, const QString &k1, const QString &k2, const QString &seed,
                                    const QString &started_at)
{
    if (game_id.isEmpty() || !ensure_open())
        return;
    // The parameters overwrite any earlier ones. A game first seen through its parameters gets
    // watched_at set to now.
    exec(QStringLiteral("INSERT INTO games (game_id, watched_at, k1, k2, seed, started_at) VALUES (?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT (game_id) DO UPDATE SET k1 = excluded.k1, k2 = excluded.k2, seed = excluded.seed, "
                        "started_at = COALESCE(games.started_at, excluded.started_at)"),
         {game_id, now_text(), k1, k2, seed, known(started_at)});
    Q_EMIT changed();
}

std::optional<WatchedGame> GameJournal::game(const QString &game_id)
{
    if (!ensure_open())
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery g(db);
    g.prepare(QStringLiteral("SELECT watched_at, k1, k2, seed, started_at FROM games WHERE game_id = ?"));
    g.bindValue(0, game_id);
    if (!g.exec() || !g.next())
        return std::nullopt;
    WatchedGame w{game_id, g.value(0).toString(), g.value(1).toString(), g.value(2).toString(),
                  g.value(3).toString(), {}};
    // A NULL started_at reads as "", so start_text falls back to watched_at.
    w.started_at = g.value(4).toString();
    QSqlQuery r(db);
    r.prepare(QStringLiteral("SELECT round, number FROM rounds WHERE game_id = ? ORDER BY round"));
    r.bindValue(0, game_id);
    // If the rounds query fails, the game is returned without rounds rather than as nullopt.
    if (r.exec()) {
        while (r.next())
            w.rounds.insert(r.value(0).toInt(), r.value(1).toString());
    }
    return w;
}

QList<WatchedGame> GameJournal::finished_games(int limit)
{
    QList<WatchedGame> out;
    if (!ensure_open())
        return out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Only games whose k1 arrived count as finished. rowid breaks ties between rows stamped in the
    // same second.
    q.prepare(QStringLiteral("SELECT game_id, watched_at, k1, k2, seed, started_at FROM games WHERE k1 IS NOT NULL "
                             "ORDER BY watched_at DESC, rowid DESC LIMIT ?"));
    q.bindValue(0, limit);
    if (q.exec()) {
        while (q.next()) {
            WatchedGame w{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), {}};
            w.started_at = q.value(5).toString();
            out.append(w);
        }
    }
    return out;
}

} // namespace dk
