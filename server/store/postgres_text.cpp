#include "server/store/engine_postgres.h"
#include "server/store/postgres_statement.h"

#include <QRegularExpression>

namespace dk::srv {

bool is_postgres_uri(const QString &path)
{
    return path.startsWith(u"postgresql://") || path.startsWith(u"postgres://");
}

QString without_password(const QString &uri)
{
    if (!is_postgres_uri(uri))
        return uri;
    static const QRegularExpression user_info(QStringLiteral("^(postgres(?:ql)?://[^/@?]*?:)[^/@?]*@"));
    static const QRegularExpression parameter(QStringLiteral("([?&]password=)[^&]*"));
    QString out = uri;
    out.replace(user_info, QStringLiteral("\\1***@"));
    out.replace(parameter, QStringLiteral("\\1***"));
    return out;
}

QByteArray postgres_placeholders(const QByteArray &sql, int *count)
{
    QByteArray out;
    out.reserve(sql.size() + 16);
    int highest = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // Quoted text and names pass unchanged; a doubled quote stays inside.
            out += c;
            for (++i; i < sql.size(); ++i) {
                out += sql[i];
                if (sql[i] == c) {
                    if (i + 1 < sql.size() && sql[i + 1] == c)
                        out += sql[++i];
                    else
                        break;
                }
            }
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        // "?N" is number N; a bare "?" is one past the highest so far, as
        // SQLite numbers them.
        qsizetype j = i + 1;
        int number = 0;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9' && number < 100000)
            number = number * 10 + (sql[j++] - '0');
        if (j == i + 1)
            number = highest + 1;
        highest = std::max(highest, number);
        out += '$';
        out += QByteArray::number(number);
        i = j - 1;
    }
    if (count)
        *count = highest;
    return out;
}

namespace postgres {

void CopyRows::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    if (utf8.contains('\0'))
        bad_text_ = true;
    // The format's own characters, escaped: a tab or a line break inside a
    // value would start a new column or a new row.
    QByteArray &out = field(index);
    out.clear();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void CopyRows::bind_blob(int index, const QByteArray &value)
{
    // bytea's hex form, its backslash escaped for the format.
    field(index) = "\\\\x" + value.toHex();
}

PreparedStatement::Step CopyRows::step()
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            rows_ += '\t';
        rows_ += fields_[i];
    }
    rows_ += '\n';
    ++row_count_;
    return Step::Done;
}

void CopyRows::reset()
{
    for (QByteArray &f : fields_)
        f = QByteArrayLiteral("\\N");
}

} // namespace postgres
} // namespace dk::srv
