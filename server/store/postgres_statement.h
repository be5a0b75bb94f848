#pragma once

// A prepared statement on a PostgreSQL connection: its bound values and the
// rows of its answer. The parts that talk to the connection (sending,
// the pipeline) are with the connection, in engine_postgres.cpp.

#include "server/store/engine.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

namespace dk::srv::postgres {

class PostgresConnection;

// Rows in the text format of COPY ... FROM STDIN, gathered one run() at a
// time: the fastest way into a table PostgreSQL has, one statement for all.
class CopyRows final : public PreparedStatement {
public:
    explicit CopyRows(int column_count)
        : fields_(std::size_t(column_count), QByteArrayLiteral("\\N"))
    {}

    void bind(int index, qint64 value) override { field(index) = QByteArray::number(value); }
    void bind(int index, const QString &value) override;
    void bind_blob(int index, const QByteArray &value) override;
    void bind_null(int index) override { field(index) = QByteArrayLiteral("\\N"); }
    Step step() override;
    qint64 int64(int) const override { return 0; }
    QString text(int) const override { return {}; }
    QByteArray blob(int) const override { return {}; }
    bool is_null(int) const override { return true; }
    void reset() override;

    const QByteArray &rows() const { return rows_; }
    qsizetype row_count() const { return row_count_; }
    // A text value held a NUL character, which no PostgreSQL text can hold.
    bool bad_text() const { return bad_text_; }

private:
    QByteArray &field(int index) { return fields_[std::size_t(index - 1)]; }

    std::vector<QByteArray> fields_;
    QByteArray rows_;
    qsizetype row_count_ = 0;
    bool bad_text_ = false;
};

class PostgresStatement final : public PreparedStatement {
public:
    PostgresStatement(PostgresConnection &connection, QByteArray name, int params)
        : connection_(connection)
        , name_(std::move(name))
        , values_(std::size_t(params))
        , null_(std::size_t(params), 1)
        , binary_(std::size_t(params), 0)
    {}
    ~PostgresStatement() override { PQclear(result_); }

    void bind(int index, qint64 value) override { set(index, QByteArray::number(value), false); }
    void bind(int index, const QString &value) override
    {
        QByteArray utf8 = value.toUtf8();
        // Text travels NUL-terminated: a NUL inside would cut the value short
        // without a word. Refuse the statement instead.
        if (utf8.contains('\0'))
            bad_text_ = true;
        set(index, std::move(utf8), false);
    }
    void bind_blob(int index, const QByteArray &value) override { set(index, value, true); }
    void bind_null(int index) override
    {
        if (index >= 1 && std::size_t(index) <= null_.size())
            null_[std::size_t(index - 1)] = 1;
    }

    Step step() override;
    Step run() override;
    // The answer to this statement, read from a pipeline.
    Step take(PGresult *result, bool ok);
    qint64 int64(int column) const override
    {
        if (!has_value(column))
            return 0;
        const char *v = PQgetvalue(result_, row_, column);
        if (v[0] == 't' || v[0] == 'f') // booleans read as 1 and 0, as in SQLite
            return v[0] == 't' ? 1 : 0;
        return std::strtoll(v, nullptr, 10);
    }
    QString text(int column) const override
    {
        if (!has_value(column))
            return {};
        return QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    }
    QByteArray blob(int column) const override
    {
        if (!has_value(column))
            return {};
        size_t length = 0;
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(result_, row_, column)), &length);
        if (!bytes)
            return {};
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    bool is_null(int column) const override { return !has_value(column); }
    void reset() override
    {
        PQclear(result_);
        result_ = nullptr;
        ran_ = false;
        row_ = -1;
        rows_ = 0;
        bad_text_ = false;
        std::fill(null_.begin(), null_.end(), 1);
        std::fill(binary_.begin(), binary_.end(), 0);
    }

private:
    // The values as libpq takes them, pointing into values_.
    struct BoundValues {
        std::vector<const char *> values;
        std::vector<int> lengths;
    };
    BoundValues bound_values() const
    {
        BoundValues v{std::vector<const char *>(values_.size()), std::vector<int>(values_.size())};
        for (std::size_t i = 0; i < values_.size(); ++i) {
            v.values[i] = null_[i] ? nullptr : values_[i].constData();
            v.lengths[i] = int(values_[i].size());
        }
        return v;
    }
    bool send();
    PGresult *execute();
    void set(int index, QByteArray value, bool binary)
    {
        if (index < 1 || std::size_t(index) > values_.size())
            return;
        const std::size_t i = std::size_t(index - 1);
        values_[i] = std::move(value);
        null_[i] = 0;
        binary_[i] = binary ? 1 : 0;
    }
    bool has_value(int column) const
    {
        return result_ && row_ >= 0 && row_ < rows_ && column >= 0 && column < PQnfields(result_) &&
               !PQgetisnull(result_, row_, column);
    }

    PostgresConnection &connection_;
    QByteArray name_;
    std::vector<QByteArray> values_;
    std::vector<char> null_;
    std::vector<int> binary_;
    bool bad_text_ = false;
    PGresult *result_ = nullptr;
    bool ran_ = false;
    int row_ = -1;
    int rows_ = 0;
};

} // namespace dk::srv::postgres
