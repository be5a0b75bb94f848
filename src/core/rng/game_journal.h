#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace dk {

// What this client saw of one game: each round's landed number as it
// arrived, and the generator parameters published after the game.
struct WatchedGame {
    QString game_id;
    QString watched_at; // local "yyyy-MM-dd hh:mm:ss" of the first round seen
    QString k1;         // "" until the game's parameters arrive
    QString k2;
    QString seed;
    QMap<int, QString> rounds; // round number -> landed number as received
    QString started_at = {};   // game_start_stamp(); "" for games journaled without it

    bool has_parameters() const { return !k1.isEmpty() && !k2.isEmpty() && !seed.isEmpty(); }
    // When the game was scheduled to start, else when it was first seen.
    QString start_text() const { return started_at.isEmpty() ? watched_at : started_at; }
};

// When a running game was scheduled to start, "yyyy-MM-dd hh:mm:ss" in the
// server's time: its start time of day as the server sent it (start_moment,
// seconds of the day), on the server's day. The day comes from this
// machine's clock and the server's time of day (server_moment, which may run
// past midnight), which may differ by a time zone: the start is the latest
// moment before now with that time of day.
QString game_start_stamp(const QDateTime &local_now, qint64 server_moment, int start_moment);

// The client's journal of the games it watched, one row per game and one
// per round in an SQLite file of the application folder. Every write is one
// statement with bound values (atomic on its own); a journal that cannot be
// opened stays closed and the client plays on without it.
class GameJournal : public QObject {
    Q_OBJECT
public:
    // The file is asked for at the first use, once the application folder is
    // known.
    explicit GameJournal(std::function<QString()> file_path, QObject *parent = nullptr);
    ~GameJournal() override;

    // started_at (game_start_stamp()) is kept from the first record that
    // brings it.
    void record_round(const QString &game_id, int round, const QString &number, const QString &started_at = {});
    void record_parameters(const QString &game_id, const QString &k1, const QString &k2, const QString &seed,
                           const QString &started_at = {});

    std::optional<WatchedGame> game(const QString &game_id);
    // The games whose parameters arrived, newest first.
    QList<WatchedGame> finished_games(int limit = 200);

    bool is_open() const { return open_; }

Q_SIGNALS:
    void changed();

private:
    bool ensure_open();
    bool has_start_column();
    bool exec(const QString &sql, const QVariantList &values = {});

    std::function<QString()> file_path_;
    QString connection_;
    bool tried_ = false;
    bool open_ = false;
};

} // namespace dk
