#pragma once

#include "core/account/players_found.h"

#include <QObject>
#include <QString>

namespace dk {

class ClientCore;

// The lover requests and the handlers of their answers: the player search,
// setting and removing the own lover, and the broadcast of everyone's lover
// changes that keeps the own fan counter. Windows follow the signals and
// the session's lover_changed.
class LoverHandlers : public QObject {
    Q_OBJECT
public:
    explicit LoverHandlers(ClientCore &core);

    // The results of the last search, until the next one or a removal.
    PlayersFound players;

    // "qz_get_players&" with the text after the search field's rule (no
    // blanks); false, with the results emptied, when nothing is left of it.
    bool search(const QString &text);
    // "qz_set_my_lover&" with the result row's name and digest.
    bool set_lover(int row);
    // "qz_remove_my_lover&".
    void remove_lover();

Q_SIGNALS:
    // The results arrived; the text is what the server wrote for the count.
    void search_answered(const QString &results_text);

private:
    void on_get_players(const QString &line);
    void on_set_lover(const QString &line);
    void on_remove_lover(const QString &line);
    void on_change_lover_events(const QString &line);

    ClientCore &core_;
};

} // namespace dk
