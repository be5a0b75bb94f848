#pragma once

#include "core/admin/text_table_model.h"

#include <QObject>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>

namespace dk {

// The game server's request-handling modules, by identifier 1 to 60.
inline constexpr int kSrsModules = 60;
// Modules 1 to 34 fill the first grid, 35 to 60 the second.
inline constexpr int kSrsFirstGridModules = 34;
QStringView srs_module_name(int id);

// Rounds to the nearest integer, halves to the even neighbour.
qint64 round_half_even(double value);
// The measured period in whole milliseconds from start to stop, two times of
// day ("hh:nn:ss"); a stop before the start lies on the next day; 0 counts
// as 1. nullopt when a time does not read.
std::optional<qint64> srs_period_ms(QStringView start, QStringView stop);
// A module's share of the period in percent, at most two decimals and no
// trailing zeros: 125 over 1000 is "12.5", 1 over 3 is "33.33".
QString module_load_text(double sum_ms, qint64 period_ms);
// A percentage written the same way ("0.##").
QString percent_text(double percent);

// The administrator's view of the server's request statistics: the two grids
// of modules and the four status panels, renewed by every answer.
class ServerStatistics : public QObject {
    Q_OBJECT
public:
    using Send = std::function<bool(const QString &line)>;

    explicit ServerStatistics(Send send, QObject *parent = nullptr);

    // The module table: every module's identifier and name, no figures.
    void rebuild_modules();
    // "qz_get_srs_data&".
    void request();
    // "qz_get_srs_data_responce": ignored as a whole unless every figure reads.
    void on_response(const QString &line);

    // cds_tmp_srs1 and cds_tmp_srs2.
    TextTableModel srs1;
    TextTableModel srs2;
    // "Start: ", "Stop: ", "Session Length (Sec): ", "System Load (%): "
    std::array<QString, 4> status = {QStringLiteral("Start: ?"), QStringLiteral("Stop: ?"),
                                     QStringLiteral("Session Length (Sec): ?"), QStringLiteral("System Load (%): ?")};
    // Each module's share of the period in percent (index 0 is module 1).
    std::array<double, kSrsModules> loads{};

Q_SIGNALS:
    void changed();

private:
    void set_rows(QList<QStringList> rows);

    Send send_;
};

} // namespace dk
