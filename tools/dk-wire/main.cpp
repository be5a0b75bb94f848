// dk-wire: the protocol's codec on the command line, for anyone debugging a
// conversation with the game server. Text in and out is UTF-8; the tool
// converts to and from the wire's code page exactly as the client does.

#include "core/net/code_page.h"
#include "core/net/wire_codec.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"
#include "core/upgrade/package_version.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// toStdString gives UTF-8, so every line printed here is UTF-8.
void print(const QString &text)
{
    std::cout << text.toStdString() << '\n';
}

// Prints the list as one compact JSON array of strings on a single line.
void print_json(const QStringList &values)
{
    std::cout << QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact).toStdString() << '\n';
}

int usage(int code)
{
    std::fputs(
        "Usage: dk-wire encode [LINE]\n"
        "  or:  dk-wire decode [TEXT]\n"
        "  or:  dk-wire split [--sep CHARS]\n"
        "  or:  dk-wire records COUNT PAYLOAD\n"
        "The protocol's codec on the command line. Text is UTF-8; without LINE or TEXT,\n"
        "one input per line of standard input.\n"
        "\n"
        "Commands:\n"
        "  encode [LINE]            plain request lines -> wire text (Base64)\n"
        "  decode [TEXT]            wire text -> plain request lines\n"
        "  split [--sep CHARS]      incoming lines -> JSON arrays of fields\n"
        "  records COUNT PAYLOAD    a numbered record list -> JSON array of records\n"
        "  -h, --help               show this help\n"
        "  --version                show the version\n",
        code == 0 ? stdout : stderr);
    // Returning the code lets each caller exit with it: 0 for help on stdout, 2 for misuse on
    // stderr.
    return code;
}

// Runs f on the argument, or on every line of stdin when there is none.
template <typename F>
int for_each_input(const QStringList &args, F f)
{
    // args[0] is the verb, so two entries mean one inline input and more is misuse.
    if (args.size() > 2)
        return usage(2);
    if (args.size() == 2)
        return f(args[1]);
    int status = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        // A trailing carriage return is stripped, so CRLF input gives the same result as LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Statuses are ORed together: one failing line makes the exit code nonzero, and the
        // remaining lines are still processed.
        status |= f(QString::fromStdString(line));
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program path so args[0] is the verb.
    args.removeFirst();
    if (args.isEmpty())
        return usage(2);
    const QString verb = args.first();
    if (verb == u"-h" || verb == u"--help")
        return usage(0);
    if (verb == u"--version") {
        // The version text is printed as is; no newline is added here.
        std::fputs(qPrintable(dk::version_answer(u"dk-wire")), stdout);
        return 0;
    }

    if (verb == u"encode") {
        return for_each_input(args, [](const QString &plain) {
            // The encoded bytes are read as Latin-1 for printing.
            print(QString::fromLatin1(dk::encode_request(plain)));
            return 0;
        });
    }
    if (verb == u"decode") {
        return for_each_input(args, [](const QString &text) {
            // Whitespace around the text is trimmed and the rest turned into Latin-1 bytes; a
            // failure is reported on stderr and gives status 1.
            const dk::DecodedRequest r = dk::decode_request(text.trimmed().toLatin1());
            if (!r.ok()) {
                std::cerr << "dk-wire: cannot decode: " << dk::describe(r.error).toStdString() << '\n';
                return 1;
            }
            print(r.text());
            return 0;
        });
    }
    if (verb == u"split") {
        QString separators = dk::kLineSeparators.toString();
        // split takes no inline line, only an optional --sep CHARS; its input always comes from
        // stdin.
        if (args.size() == 3 && args[1] == u"--sep")
            separators = args[2];
        else if (args.size() != 1)
            return usage(2);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            print_json(dk::split_fields(QString::fromStdString(line), separators));
        }
        return 0;
    }
    if (verb == u"records") {
        if (args.size() != 3)
            return usage(2);
        // A COUNT that is not a decimal integer exits with 2 before any output.
        const auto count = dk::to_int32(args[1]);
        if (!count) {
            std::cerr << "dk-wire: COUNT must be a decimal integer\n";
            return 2;
        }
        print_json(dk::read_records(*count, args[2]));
        return 0;
    }
    return usage(2);
}
