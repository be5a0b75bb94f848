/*
 * Turns the server's statistics answer into the two module grids, the four status texts and each
 * module's load share. on_response reads the start and stop times, the busy figure and all sixty
 * sums first, and writes nothing if any of them fails to read. Only then does it fill status,
 * loads and the rows, which set_rows splits between srs1 and srs2 before emitting one changed
 * signal. The free functions do the arithmetic: the period between two times of day, half-even
 * rounding and percentages without trailing zeros.
 */
#include "core/admin/server_statistics.h"

#include "core/game/line_fields.h"

#include <cmath>

namespace dk {

namespace {

constexpr std::array<QStringView, kSrsModules> kModuleNames = {
    u"_search_sn",
    u"_update_register_my_account",
    u"_check_player_name",
    u"_reset_password",
    u"_check_email",
    u"_check_referral_code",
    u"i_rezerved5",
    u"_user_login",
    u"_user_logout",
    u"_join_game",
    u"_exit_game",
    u"_load_game",
    u"_rezerved7",
    u"_rezerved8",
    u"_process_player_bets",
    u"_load_game_players",
    u"_get_tickets",
    u"_get_referrals",
    u"_get_referral_earnings",
    u"_get_winnings",
    u"_get_deposits",
    u"_get_withdraws",
    u"_get_games",
    u"_Save_Players_Deposits_Balance",
    u"_upload_avatar",
    u"_download_avatar",
    u"_get_players",
    u"_get_fans",
    u"_set_my_lover",
    u"_remove_my_lover",
    u"_get_player_earnings",
    u"_withdraw",
    u"_add_payment",
    u"_get_payment_status",
    u"_Check_Game_Status",
    u"_Check_Game_Status_R0",
    u"_Check_Game_Status_R100",
    u"_Check_Game_Status_R5",
    u"_Check_Game_Status_R10",
    u"_Check_Game_Status_R25",
    u"_BroadCast_Join_Game",
    u"_BroadCast_Exit_Game",
    u"_BroadCast_Players_Bets",
    u"_rezerved4",
    u"_Force_All_Players_Logout",
    u"_BroadCast_Round_Start",
    u"_BroadCast_Round_Stop",
    u"_BroadCast_Before_Round_Winners",
    u"_BroadCast_After_Round_Winners",
    u"_BroadCast_Round_Winners",
    u"_Start_Game_All_Rooms",
    u"_End_Game_All_Rooms",
    u"_Before_Game",
    u"_After_Game",
    u"_Save_Tickets_Update_Referrals",
    u"_Force_All_Players_Exit_Game",
    u"_Process_Players_Winnings",
    u"_BroadCast_Login",
    u"_BroadCast_Logout",
    u"_BroadCast_Change_Lover",
};

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

QList<TextTableModel::Field> srs_fields()
{
    return {{QStringLiteral("id"), QStringLiteral("Id")},         {QStringLiteral("module_name"), QStringLiteral("Module Name")},
            {QStringLiteral("counter"), QStringLiteral("++")},    {QStringLiteral("average"), QStringLiteral("AVG")},
            {QStringLiteral("sum"), QStringLiteral("SUM")},       {QStringLiteral("module_load"), QStringLiteral("(%)")}};
}

} // namespace

QStringView srs_module_name(int id)
{
    // Ids outside 1..60, including 0, give an empty view instead of reading past the table.
    return id >= 1 && id <= kSrsModules ? kModuleNames[std::size_t(id - 1)] : QStringView();
}

qint64 round_half_even(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    // An exact half goes up only from an odd floor: 2.5 floors to 2, which is even, and gives 2;
    // 3.5 floors to 3 and gives 4; -2.5 floors to -3 and gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0))
        return qint64(floor) + 1;
    return qint64(floor);
}

std::optional<qint64> srs_period_ms(QStringView start, QStringView stop)
{
    const auto from = to_time_of_day(start);
    const auto to = to_time_of_day(stop);
    if (!from || !to)
        return std::nullopt;
    qint64 ms = (qint64(*to) - *from) * 1000;
    // A stop earlier than the start wraps into the next day: 23:59:00 to 00:01:00 gives
    // -86,280,000 ms, and adding a day gives 120,000.
    if (ms < 0)
        ms += kDayMs;
    // A zero period becomes 1 ms, so the divisions by it in on_response and module_load_text never
    // divide by zero.
    return ms == 0 ? 1 : ms;
}

QString module_load_text(double sum_ms, qint64 period_ms)
{
    return percent_text(sum_ms / double(period_ms) * 100.0);
}

QString percent_text(double percent)
{
    QString text = QString::number(percent, 'f', 2);
    // Only zeros after the decimal point are removed, because the loop stops at the point:
    // "100.00" becomes "100." and then "100", and "12.50" becomes "12.5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A small negative value prints as "-0.00", which the stripping turns into "-0"; it is shown
    // as "0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

ServerStatistics::ServerStatistics(Send send, QObject *parent)
    : QObject(parent)
    , srs1(srs_fields())
    , srs2(srs_fields())
    , send_(std::move(send))
{
}

void ServerStatistics::set_rows(QList<QStringList> rows)
{
    // Rows 0 to 33 (modules 1 to 34) go to the first grid and the rest to the second, and both
    // resets happen before the single changed signal.
    srs1.set_rows(rows.mid(0, kSrsFirstGridModules));
    srs2.set_rows(rows.mid(kSrsFirstGridModules));
    Q_EMIT changed();
}

void ServerStatistics::rebuild_modules()
{
    QList<QStringList> rows;
    for (int id = 1; id <= kSrsModules; ++id)
        rows.append({QString::number(id), srs_module_name(id).toString(), {}, {}, {}, {}});
    // The figure columns stay empty and every load is zeroed, so nothing from an earlier answer
    // remains in the grids or in loads.
    loads.fill(0);
    set_rows(std::move(rows));
}

void ServerStatistics::request()
{
    send_(request_line(u"qz_get_srs_data&"));
}

void ServerStatistics::on_response(const QString &line)
{
    const LineFields f(line);
    const auto period = srs_period_ms(f[181], f[182]);
    const auto busy = f.decimal(183);
    // Every field is parsed before any member is written, so a partial answer leaves the previous
    // status, loads and rows untouched.
    if (!period || !busy)
        return;
    std::array<double, kSrsModules> sums{};
    for (int id = 1; id <= kSrsModules; ++id) {
        const auto sum = f.decimal(3 * id);
        if (!sum)
            return;
        sums[std::size_t(id - 1)] = *sum;
    }
    const qint64 L = *period;
    // Example: a period of 120,000 ms and a busy figure of 30,000 give "Session Length (Sec): 120"
    // and "System Load (%): 25".
    status = {QStringLiteral("Start: ") + f[181], QStringLiteral("Stop: ") + f[182],
              QStringLiteral("Session Length (Sec): ") + QString::number(round_half_even(double(L) / 1000.0)),
              QStringLiteral("System Load (%): ") + QString::number(round_half_even(*busy / double(L) * 100.0))};
    QList<QStringList> rows;
    for (int id = 1; id <= kSrsModules; ++id) {
        const double sum = sums[std::size_t(id - 1)];
        loads[std::size_t(id - 1)] = sum / double(L) * 100.0;
        // Fields 3·id-2, 3·id-1 and 3·id fill the counter, average and sum columns as received;
        // module 1 uses fields 1, 2 and 3.
        rows.append({QString::number(id), srs_module_name(id).toString(), f[3 * id - 2], f[3 * id - 1], f[3 * id],
                     module_load_text(sum, L)});
    }
    set_rows(std::move(rows));
}

} // namespace dk
