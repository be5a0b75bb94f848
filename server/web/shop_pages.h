#pragma once

#include <QString>

namespace dk::srv {

// The top-up cards the shop names, in the order the game data lists them.
inline constexpr int kCardTokens[] = {25, 50, 100, 300};
bool is_card(int tokens);

// The public shop: how a player gets a card from the operator. The client's
// "Buy" buttons open the card pages.
QString shop_page();
QString card_page(int tokens);
// A card the operator's script has just had made: its Payment ID.
QString card_sold_page(int tokens, const QString &payment_id);

} // namespace dk::srv
