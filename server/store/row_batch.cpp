/*
 * Writes or reads many rows through a few prepared statements. run_batch cuts the input into
 * pieces and builds each piece's SQL from the RowBatch texts. It binds the head once, then every
 * row, and either runs the statement or hands each result row to read. It stops at the first
 * failure, after earlier pieces have already run.
 */
#include "server/store/row_batch.h"

#include "server/store/database.h"

#include <QByteArray>

namespace dk::srv {
namespace {

constexpr qsizetype kMostRows = 64;

} // namespace

bool run_batch(Database &db, const RowBatch &batch, qsizetype rows, const BindHead &bind_head, const BindRow &bind_row,
               const ReadRow &read)
{
    for (qsizetype done = 0; done < rows;) {
        qsizetype n = kMostRows;
        // Halving from 64 keeps every piece a power of two: 100 rows go as 64, then 32, then 4.
        while (n > rows - done)
            n /= 2;
        QByteArray sql(batch.head);
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0)
                sql += ", ";
            sql += batch.row;
        }
        sql += batch.tail;
        Statement s = db.prepare(sql);
        if (bind_head)
            bind_head(s);
        for (qsizetype i = 0; i < n; ++i)
            bind_row(s, batch.head_values + 1 + int(i) * batch.row_values, done + i);
        if (read) {
            while (s.next())
                read(s);
            if (s.failed())
                return false;
        } else if (!s.run()) {
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace dk::srv
