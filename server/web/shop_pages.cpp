/*
 * Builds the HTML of the top-up card shop: a list page over kCardTokens, one page per card, and
 * the page that shows a just-sold card's Payment ID. Each page goes through site_page for the
 * shared frame and menu. The list page and each card page share one purchase text.
 */
#include "server/web/shop_pages.h"

#include "server/web/site_html.h"

#include <algorithm>
#include <iterator>

namespace dk::srv {
namespace {

QString card_title(int tokens)
{
    return QStringLiteral("Top-Up Card - $%1").arg(tokens);
}

// Built once on first call and returned by reference, so the list page and every card page share
// one copy.
const QString &how_to_buy()
{
    static const QString text = QStringLiteral(
        "<p>Top-up cards are sold by the operator of this server, not on this site: ask the operator for a "
        "card, pay as agreed with them, and you receive the card's 13-digit Payment ID.</p>\n"
        "<p>Enter the Payment ID in the game's Cashier, \"Account Balances\", \"Deposit Funds\", and click "
        "\"Add Payment\": the tokens arrive in your Deposits Balance. Each card pays once; keep its Payment ID "
        "to yourself until you have used it.</p>\n");
    return text;
}

} // namespace

bool is_card(int tokens)
{
    return std::find(std::begin(kCardTokens), std::end(kCardTokens), tokens) != std::end(kCardTokens);
}

QString shop_page()
{
    QString cards;
    // Follows kCardTokens' order. %1 appears twice and both take the count, so 25 gives the link
    // /shop/card/25 and the text "25 Tokens".
    for (int tokens : kCardTokens) {
        cards += QStringLiteral("<li><a href=\"/shop/card/%1\">%2</a>: %1 Tokens</li>\n")
                     .arg(tokens)
                     .arg(html(card_title(tokens)));
    }
    return site_page(u"Top-Up Cards", how_to_buy() + QStringLiteral("<ul>\n") + cards + QStringLiteral("</ul>\n"));
}

QString card_page(int tokens)
{
    return site_page(card_title(tokens), QStringLiteral("<p>%1 Tokens</p>\n").arg(tokens) + how_to_buy() +
                                             QStringLiteral("<p><a href=\"/shop\">All cards</a></p>\n"));
}

QString card_sold_page(int tokens, const QString &payment_id)
{
    // The Payment ID lands inside a quoted value attribute, so it is escaped, quotes included. The
    // field is read-only so the ID can be copied but not edited in place.
    return site_page(card_title(tokens),
                     QStringLiteral("<p>%1 Tokens</p>\n<p>Payment ID:</p>\n"
                                    "<p><input class=\"code\" id=\"payment_id\" readonly value=\"%2\" "
                                    "aria-label=\"Payment ID\"></p>\n"
                                    "<p>Enter it in the game's Cashier, \"Account Balances\", \"Deposit Funds\". "
                                    "Each card pays once.</p>\n")
                         .arg(tokens)
                         .arg(html(payment_id)));
}

} // namespace dk::srv
