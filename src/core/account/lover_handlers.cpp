#include "core/account/lover_handlers.h"

#include "core/account/field_rules.h"
#include "core/net/name_fields.h"
#include "core/net/wire_values.h"
#include "core/session/client_core.h"
#include "core/session/session_texts.h"

namespace dk {

namespace {

// The records of a line whose field 1 counts them and field 2 holds them.
// Player names may hold an apostrophe, so the fields are cut exactly at the
// separators, which names never hold.
std::optional<QStringList> name_records(const QString &line)
{
    const QStringList f = split_at_separators(line);
    const auto count = to_int32(f.value(1));
    if (!count)
        return std::nullopt;
    return read_records(*count, f.value(2));
}

// The system log's line for a player who has nobody to love any more.
QString single_line(QStringView player)
{
    return quoted_name(player) + QStringLiteral(" is SINGLE");
}

} // namespace

LoverHandlers::LoverHandlers(ClientCore &core)
    : core_(core)
{
    Dispatcher &d = core.dispatcher;
    d.on(u"qz_get_players_responce", [this](const QString &l) { on_get_players(l); });
    d.on(u"qz_set_my_lover_responce", [this](const QString &l) { on_set_lover(l); });
    d.on(u"qz_remove_my_lover_responce", [this](const QString &l) { on_remove_lover(l); });
    d.on(u"qz_broadcast_change_lover_events", [this](const QString &l) { on_change_lover_events(l); });
}

bool LoverHandlers::search(const QString &text)
{
    const QString clean = apply_change_rule(FieldKind::PlayerSearch, text);
    if (clean.isEmpty()) {
        players.clear();
        return false;
    }
    return core_.send(request_line(u"qz_get_players&", {clean}));
}

bool LoverHandlers::set_lover(int row)
{
    const FoundPlayer *p = players.at(row);
    if (!p)
        return false;
    return core_.send(request_line(u"qz_set_my_lover&", {or_empty_marker(core_.session.my_player_id), p->player_name,
                                                        or_empty_marker(p->player_avatar_hash)}));
}

void LoverHandlers::remove_lover()
{
    core_.send(request_line(u"qz_remove_my_lover&", {or_empty_marker(core_.session.my_player_id)}));
}

void LoverHandlers::on_get_players(const QString &line)
{
    const auto records = name_records(line);
    if (!records)
        return;
    QList<FoundPlayer> found;
    for (const QString &record : *records) {
        const QStringList v = split_at_separators(record, kRecordSeparators);
        // A record short of its four values cannot be shown or chosen.
        if (v.size() < 4)
            continue;
        found.append({QString(), v[0], v[1], v[2], v[3]});
        core_.avatars.ensure_avatar(v[0], v[1]);
    }
    players.assign(std::move(found));
    Q_EMIT search_answered(split_at_separators(line).value(3));
}

void LoverHandlers::on_set_lover(const QString &line)
{
    const QString lover = split_fields(line).value(1);
    // The server answers only what it accepted; an empty answer names nobody.
    if (lover.isEmpty() || is_empty_marker(lover))
        return;
    core_.session.my_lover = lover;
    Q_EMIT core_.session.lover_changed();
}

void LoverHandlers::on_remove_lover(const QString &line)
{
    if (!is_empty_marker(split_fields(line).value(1)))
        return;
    core_.session.my_lover.clear();
    players.clear();
    Q_EMIT core_.session.lover_changed();
}

void LoverHandlers::on_change_lover_events(const QString &line)
{
    const auto records = name_records(line);
    if (!records)
        return;
    const QString &me = core_.session.my_player_name;
    int &fans = core_.game.dashboard.total_fans;
    QStringList lines;
    for (const QString &record : *records) {
        const QStringList v = split_at_separators(record, kRecordSeparators);
        if (v.size() < 3)
            continue;
        const QString &player = v[0];
        const QString &lover = v[1];
        const QString &previous = v[2];
        if (is_empty_marker(previous)) {
            if (is_empty_marker(lover))
                continue; // single before and after: no change to tell
            lines << new_player_line(player, lover);
            if (lover == me)
                ++fans;
        } else if (is_empty_marker(lover)) {
            lines << single_line(player);
            if (previous == me && fans > 0) // never below nobody, whatever a line says
                --fans;
        }
    }
    if (!lines.isEmpty())
        Q_EMIT core_.session.system_log_requested(lines);
    Q_EMIT core_.game.dashboard_changed();
}

} // namespace dk
