#include "server/standby.h"

#include "server/store/database.h"

#include <QThread>

namespace dk::srv {

// Nothing else runs before the server starts, so the wait simply sleeps: a
// stop signal ends the process as it ends any idle program.
void wait_to_serve(Database &db, const std::function<void(const QString &)> &say, int retry_ms)
{
    bool standing_by = false;
    QString trouble;
    for (;;) {
        const Connection::Lock lock = db.try_serving_lock();
        if (lock == Connection::Lock::Taken) {
            if (standing_by)
                say(QStringLiteral("the serving dk-server is gone; taking over"));
            return;
        }
        if (lock == Connection::Lock::Held) {
            if (!standing_by)
                say(QStringLiteral("another dk-server serves this database; standing by"));
            standing_by = true;
            trouble.clear();
        } else {
            QString why = db.last_error();
            if (db.is_lost() && db.reconnect(&why))
                continue;
            if (why != trouble)
                say(QStringLiteral("the database does not answer (%1); trying again").arg(why));
            trouble = why;
        }
        QThread::msleep(ulong(retry_ms));
    }
}

} // namespace dk::srv
