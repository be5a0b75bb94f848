#pragma once

#include <QString>

#include <optional>

namespace dk::srv {

class Bank;

// The operator's payments desk: the withdrawals to external wallets that
// wait to be paid out by hand. It holds no state of its own; every change is
// in the database.
class PaymentsDesk {
public:
    explicit PaymentsDesk(Bank &bank)
        : bank_(bank)
    {}

    // The desk's console commands ("withdrawals", "process", "decline");
    // nullopt for any other command.
    std::optional<QString> run(const QString &command, const QString &rest);

    static QString help();

private:
    QString list_queue();
    QString settle(const QString &rest, bool processed);

    Bank &bank_;
};

} // namespace dk::srv
