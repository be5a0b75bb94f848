#pragma once

#include "core/admin/game_record.h"
#include "core/admin/text_table_model.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <functional>

namespace dk {

class AvatarCache;

// The games of one day in the four paid rooms, as the server last listed
// them: the records, the grid's rows (row number and start time) and the
// status text. The list stays until the next answer.
class GamesHistory : public QObject {
    Q_OBJECT
public:
    using Send = std::function<bool(const QString &line)>;

    GamesHistory(AvatarCache &avatars, Send send, QObject *parent = nullptr);

    // Asks for the games of a day; the search waits for the answer.
    void request(const QDate &day);
    // "qz_get_games_responce".
    void on_response(const QString &line);

    bool waiting() const { return waiting_; }
    const QList<GameRecord> &games() const { return games_; }
    const GameRecord *game(int row) const;
    QString status_text() const { return status_text_; }

    // dbg_games: `auto_id` (no title) and "Game Start".
    TextTableModel grid;

Q_SIGNALS:
    void waiting_changed(bool waiting);
    // A new list is in place (possibly empty).
    void games_changed();

private:
    void set_waiting(bool waiting);

    AvatarCache &avatars_;
    Send send_;
    QList<GameRecord> games_;
    QString status_text_ = QStringLiteral("Games: -");
    bool waiting_ = false;
};

} // namespace dk
