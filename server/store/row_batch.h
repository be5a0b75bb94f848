#pragma once

#include <QtGlobal>

#include <functional>

namespace dk::srv {

class Database;
class Statement;

// One statement for many rows: the head, the row text once per row (joined
// by ", "), then the tail. A settlement is then a few statements instead of
// several per ticket, which on PostgreSQL is a few round trips instead of
// thousands. The head's own values are "?1" to "?head_values"; each row's
// values are bare "?", numbered after them.
struct RowBatch {
    const char *head;
    const char *row;
    const char *tail;
    int head_values = 0;
    int row_values = 1;
};

using BindHead = std::function<void(Statement &)>;
// Binds row `row` of the input from placeholder `first` on.
using BindRow = std::function<void(Statement &, int first, qsizetype row)>;
using ReadRow = std::function<void(const Statement &)>;

// Runs the batch over `rows` rows of input, in pieces of at most 64 rows
// whose sizes are powers of two, so each batch prepares a handful of SQL
// texts at most. read, when given, gets every row of the results.
bool run_batch(Database &db, const RowBatch &batch, qsizetype rows, const BindHead &bind_head, const BindRow &bind_row,
               const ReadRow &read = {});

} // namespace dk::srv
