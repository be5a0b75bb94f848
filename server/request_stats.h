#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>

namespace dk::srv {

// The administrator's server statistics: for each of 60 modules how often
// it ran and how long it took, over the period since the server started.
class RequestStats {
public:
    static constexpr int kModules = 60;

    RequestStats();
    void add(int module, double ms);
    // The module number of a request, 0 when it has none.
    static int module_of_request(QStringView command);

    struct Module {
        qint64 count = 0;
        double total_ms = 0;
    };
    const Module &module(int id) const { return modules_[std::size_t(id - 1)]; }
    const QDateTime &since() const { return since_; }
    double busy_ms() const { return busy_ms_; }

private:
    std::array<Module, kModules> modules_{};
    QDateTime since_;
    double busy_ms_ = 0;
};

// Module numbers of the schedule's own work.
namespace module {
inline constexpr int kBroadcastJoinGame = 41;
inline constexpr int kBroadcastExitGame = 42;
inline constexpr int kBroadcastPlayersBets = 43;
inline constexpr int kForceAllPlayersLogout = 45;
inline constexpr int kRoundStart = 46;
inline constexpr int kRoundStop = 47;
inline constexpr int kRoundWinners = 50;
inline constexpr int kStartGame = 51;
inline constexpr int kEndGame = 52;
inline constexpr int kBeforeGame = 53;
inline constexpr int kAfterGame = 54;
inline constexpr int kForceAllPlayersExitGame = 56;
inline constexpr int kBroadcastLogin = 58;
inline constexpr int kBroadcastLogout = 59;
inline constexpr int kBroadcastChangeLover = 60;
} // namespace module

} // namespace dk::srv
