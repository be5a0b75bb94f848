#include "server/web/site_html.h"

namespace dk::srv {

QString site_page(QStringView title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>%1 | Dasher-Keepers Roulette</title>\n"
                          "<link rel=\"stylesheet\" href=\"/site.css\">\n</head>\n<body>\n"
                          "<nav><a href=\"/help\">How to play</a><a href=\"/server-status\">Server status</a>"
                          "<a href=\"/shop\">Top-up cards</a><a href=\"/download\">Download</a></nav>\n"
                          "<h1>%1</h1>\n%2</body>\n</html>\n")
        .arg(html(title), body);
}

QByteArray site_stylesheet()
{
    // Phones first: nothing is wider than the window; a table wider than it
    // (the list of bets) scrolls sideways inside its own box (div.wide), and
    // a long word (an address, a Payment ID) breaks rather than push the page.
    return QByteArrayLiteral(
        "body{font-family:sans-serif;max-width:60em;margin:0 auto;padding:0 1em 2em;"
        "background:#101418;color:#e8e8e8;line-height:1.45;overflow-wrap:break-word}\n"
        "a{color:#f0c040}nav{padding:.8em 0;border-bottom:1px solid #445}"
        "nav a{display:inline-block;margin-right:1.2em}\n"
        "h1{font-size:1.7em;line-height:1.2}\n"
        ".wide{max-width:100%;overflow-x:auto;margin:.5em 0 1.2em}\n"
        "table{border-collapse:collapse}th,td{border:1px solid #445;padding:.2em .6em;"
        "text-align:left}th{background:#1c2430}td.num{text-align:right}\n"
        ".code{font-family:monospace;font-size:1.6em;letter-spacing:.08em}\n"
        "input.code{background:#000;color:#fff;border:1px solid #f0c040;padding:.2em .4em;width:11em;"
        "max-width:100%;box-sizing:border-box}\n"
        "@media (max-width:30em){body{padding:0 .6em 2em}th,td{padding:.2em .4em}}\n");
}

} // namespace dk::srv
