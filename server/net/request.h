#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dk::srv {

// One deciphered request: "qz_name&" then values each followed by "^".
// Values are cut strictly at "^": the client never puts "^" or "&" inside a
// value, and a quote inside a note or password must not swallow the values
// after it the way the response splitter would.
struct Request {
    QString command; // the name with its "&", as the request catalogue lists it
    QString body;    // everything after the first "&"
    QStringList values;

    // Value n counted from 1, as the protocol numbers them; empty when absent.
    QString value(int n) const { return n >= 1 && n <= values.size() ? values[n - 1] : QString(); }
    int count() const { return int(values.size()); }
};

// nullopt when the text has no "&" or its name does not start with "qz_".
std::optional<Request> parse_request(const QString &plain);

// The empty marker reads as no value.
QString value_or_empty(const QString &value);

} // namespace dk::srv
