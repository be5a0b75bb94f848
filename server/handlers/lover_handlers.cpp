// Player search, lovers, and avatars.

#include "core/net/wire_text.h"
#include "core/account/avatar_codec.h"
#include "server/handlers/handlers.h"
#include "server/net/client_session.h"
#include "server/net/request.h"
#include "server/net/session_hub.h"
#include "server/net/wire_line.h"
#include "server/server_context.h"
#include "server/server_log.h"
#include "server/store/accounts.h"

namespace dk::srv {
namespace {

// At most this many records go back to one search; the store is asked for one more, so ten others
// still fit when the searcher is among the matches.
constexpr int kSearchLimit = 10;

// True only when the text parses as a number equal to the session's account id. A session with no
// account (id 0) never passes, even when it sends "0".
bool own_account(ClientSession &session, const QString &id_text)
{
    bool ok = false;
    const qint64 id = id_text.toLongLong(&ok);
    return ok && id == session.account_id && id != 0;
}

// Sends every session one record of the player, the new lover and the previous lover; either lover
// is empty when there is none.
void broadcast_lover_change(ServerContext &ctx, const QString &player, const QString &lover, const QString &previous)
{
    WireLine line(u"qz_broadcast_change_lover_events");
    line.add_records({{player, lover, previous}});
    ctx.hub.broadcast(line);
}

} // namespace

void handle_get_players(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // An empty or blank search text skips the store and answers no records with the count "0".
    const QString text = value_or_empty(r.value(1)).trimmed();
    QList<QStringList> records;
    qint64 total = 0;
    if (!text.isEmpty()) {
        // Players search for somebody else to love: the one who searches is
        // never among the results, nor in their count (names match as the
        // store matches them, case and all). One more is asked for in case
        // the searcher is among them.
        const QList<PlayerSummary> matches = ctx.accounts.search(text, kSearchLimit + 1, &total);
        for (const PlayerSummary &p : matches) {
            // The searcher's own record is dropped, and the cap keeps the reply at ten records
            // even when the searcher was not among the eleven.
            if (p.name != session.account_name && records.size() < kSearchLimit)
                records.append({p.name, p.avatar_digest, QString::number(p.fans), p.last_seen});
        }
        // The store's total counted the searcher whenever their own name matched the text, so it
        // is lowered by one, never below zero.
        if (session.account_name.contains(text))
            total = qMax<qint64>(total - 1, 0);
    }
    // Example: ten records shown out of a total of 25 gives "10 of 25"; a total of 3 with 3 shown
    // gives just "3".
    const QString found = total > records.size() ? QStringLiteral("%1 of %2").arg(records.size()).arg(total)
                                                 : QString::number(records.size());
    session.send(WireLine(u"qz_get_players_responce").add_records(records).add(found));
}

void handle_set_lover(ServerContext &ctx, ClientSession &session, const Request &r)
{
    if (!own_account(session, r.value(1)))
        return;
    const auto me = ctx.accounts.by_id(session.account_id);
    const auto lover = ctx.accounts.by_name(r.value(2));
    // Unknown names, oneself and virtual players cannot be chosen.
    if (!me || !lover || lover->id == me->id || lover->is_virtual) {
        // No answer: the client would show whatever name came back.
        session.complain(
            Complaint::Refusal,
            QStringLiteral("%1: lover %2 refused").arg(log_text(session.account_name), log_text(r.value(2))));
        return;
    }
    const QString previous = ctx.accounts.name_of(me->lover_id);
    // Choosing the same lover again still answers, but broadcasts nothing.
    if (me->lover_id != lover->id) {
        ctx.accounts.set_lover(me->id, lover->id);
        broadcast_lover_change(ctx, me->name, lover->name, previous);
    }
    // The answer carries the name as the account store holds it, not as the request spelled it.
    session.send(WireLine(u"qz_set_my_lover_responce").add(lover->name));
}

void handle_remove_lover(ServerContext &ctx, ClientSession &session, const Request &r)
{
    if (!own_account(session, r.value(1)))
        return;
    const auto me = ctx.accounts.by_id(session.account_id);
    if (!me)
        return;
    // With no lover to remove, nothing changes and nothing is broadcast, but the empty answer is
    // still sent.
    if (me->lover_id != 0) {
        const QString previous = ctx.accounts.name_of(me->lover_id);
        ctx.accounts.set_lover(me->id, 0);
        broadcast_lover_change(ctx, me->name, QString(), previous);
    }
    session.send(WireLine(u"qz_remove_my_lover_responce").add(QString()));
}

void handle_upload_avatar(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString name = tagged_value(r.body, u"player_name");
    const QString encoded = tagged_value(r.body, u"avatar");
    // The sent digest is upper-cased before it is compared with md5_digest of the decoded bytes.
    const QString digest = tagged_value(r.body, u"avatar_hash").toUpper();
    const QByteArray jpeg = decode_avatar_text(encoded);
    QString problem;
    // The checks run in this order and only the first failing one is named in the complaint; each
    // refusal answers "1".
    if (name != session.account_name)
        problem = QStringLiteral("not the player's own avatar");
    else if (jpeg.isEmpty() || jpeg.size() > kMaxAvatarBytes)
        problem = QStringLiteral("size %1 bytes").arg(jpeg.size());
    else if (!jpeg.startsWith("\xFF\xD8\xFF"))
        problem = QStringLiteral("not a JPEG picture");
    else if (md5_digest(jpeg) != digest)
        problem = QStringLiteral("digest does not match");
    if (!problem.isEmpty()) {
        session.complain(Complaint::Refusal, QStringLiteral("avatar refused: %1").arg(problem));
        session.send(WireLine(u"qz_upload_avatar_responce").add(u"1"));
        return;
    }
    // The picture and its digest are stored only after every check has passed; "0" answers
    // success.
    ctx.accounts.set_avatar(session.account_id, jpeg, digest);
    session.send(WireLine(u"qz_upload_avatar_responce").add(u"0"));
}

void handle_download_avatar(ServerContext &ctx, ClientSession &session, const Request &r)
{
    const QString name = r.value(1);
    // A client that does not read its downloads does not get more of them;
    // its client asks again when it next needs the picture.
    if (!session.serves_downloads()) {
        session.complain(Complaint::Refusal,
                         QStringLiteral("avatar download of %1 not served: %2 bytes wait for the client")
                             .arg(log_text(name))
                             .arg(session.backlog()));
        return;
    }
    const QByteArray jpeg = ctx.accounts.avatar_of(name);
    WireLine line(u"qz_download_avatar_responce&");
    // The body is built by hand as tagged text, with the name passed through wire_safe before it
    // sits between the tags.
    line.add_raw(QLatin1String("<player_name>") + wire_safe(name) + QLatin1String("</player_name><avatar>") +
                 encode_avatar_text(jpeg) + QLatin1String("</avatar>"));
    session.send(line);
}

} // namespace dk::srv
