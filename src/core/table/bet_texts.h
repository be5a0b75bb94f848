#pragma once

#include <QString>

namespace dk::bet_texts {

// What the table tells the player, word for word.
inline const QString kInsufficientBalance = QStringLiteral("Insufficient Balance to perform this operation!");
inline const QString kNoBets = QStringLiteral("There Are No Bets!");
inline const QString kNoSelectedBet = QStringLiteral("No Selected Bet or Round Bets List is Empty!");
inline const QString kBetsUnconfirmed = QStringLiteral("Bets Unconfirmed");
inline const QString kBetsConfirmed = QStringLiteral("Bets Confirmed");
inline const QString kRoundTotalPrefix = QStringLiteral("Current Round Bets: ");
inline const QString kLineSeparator = QStringLiteral(" -> ");

// The server's refusals of a set of bets; each ends the session.
inline const QString kWrongSession = QStringLiteral("Wrong Session. Please Contact Support.");
inline const QString kWrongRound = QStringLiteral("Wrong Round. Please Contact Support.");
inline const QString kWrongBalance = QStringLiteral("Wrong Balance Please Contact Support");


// The generator parameters typed into the RNG tester.
inline const QString kRngValueRange = QStringLiteral("Value must be between 0..2147483647");

} // namespace dk::bet_texts
