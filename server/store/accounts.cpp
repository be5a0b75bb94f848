/*
 * Reads and writes the accounts table for AccountStore and decides which machine identifiers
 * count. Each full-row read selects the columns in DK_ACCOUNT_COLUMNS and hands the row to
 * read_account, which maps it onto Account by position. Lookups return std::nullopt when no row
 * matches. Writes store an empty email as NULL and pass machine identifiers through
 * stored_machine_id, so text that is not an identifier is stored empty. Timestamps come from
 * now_text().
 */
#include "server/store/accounts.h"

#include "core/net/wire_text.h"
#include "core/session/machine_ids.h"
#include "server/store/database.h"
#include "server/store/timestamps.h"

namespace dk::srv {
namespace {

// The order of these columns is the index order read_account reads by, so adding or moving a
// column means changing both.
#define DK_ACCOUNT_COLUMNS                                                                                             \
    "id, name, serial, password_hash, email, note, referrer_id, lover_id, is_admin, is_virtual, is_house, "            \
    "fun_credit, deposits_cents, winnings_cents, referrals_cents, machine_bios, machine_disk, avatar_digest, "         \
    "registered_at, last_seen"

// Reads by position. Flags stored as integers are true when nonzero, and fun_credit is narrowed to
// int.
Account read_account(const Statement &s)
{
    Account a;
    a.id = s.int64(0);
    a.name = s.text(1);
    a.serial = s.text(2);
    a.password_hash = s.text(3);
    a.email = s.text(4);
    a.note = s.text(5);
    a.referrer_id = s.int64(6);
    a.lover_id = s.int64(7);
    a.is_admin = s.int64(8) != 0;
    a.is_virtual = s.int64(9) != 0;
    a.is_house = s.int64(10) != 0;
    a.fun_credit = int(s.int64(11));
    a.deposits_cents = s.int64(12);
    a.winnings_cents = s.int64(13);
    a.referrals_cents = s.int64(14);
    a.machine_bios = s.text(15);
    a.machine_disk = s.text(16);
    a.avatar_digest = s.text(17);
    a.registered_at = s.text(18);
    a.last_seen = s.text(19);
    return a;
}

// For example, the empty marker or a text over kMachineIdLimit characters is stored as an empty
// text.
QString stored_machine_id(const QString &id)
{
    return is_machine_id(id) ? id : QString();
}

} // namespace

bool is_machine_id(const QString &id)
{
    // Fails for an empty text, for a text longer than kMachineIdLimit, and for the empty marker.
    return !id.isEmpty() && id.size() <= kMachineIdLimit && !is_empty_marker(id);
}

bool on_account_machine(const Account &account, const QString &bios, const QString &disk)
{
    // Accounts of older runs hold the empty marker for an identifier they
    // were registered without.
    const auto allows = [](const QString &stored, const QString &given) {
        // A stored value that is not an identifier lets any given value through, while a real
        // identifier must equal the given text exactly. With stored bios "" and stored disk "X",
        // any bios with disk "X" is accepted.
        return !is_machine_id(stored) || stored == given;
    };
    return allows(account.machine_bios, bios) && allows(account.machine_disk, disk);
}

// The shared single-key lookup binds key to the statement's one parameter and reads only the first
// row.
std::optional<Account> AccountStore::one(const char *sql, const QString &key)
{
    Statement s = db_.prepare(sql);
    s.bind(1, key);
    if (s.next())
        return read_account(s);
    return std::nullopt;
}

// Id 0 stands for no account and is answered without a query.
std::optional<Account> AccountStore::by_id(qint64 id)
{
    if (id == 0)
        return std::nullopt;
    Statement s = db_.prepare("SELECT " DK_ACCOUNT_COLUMNS " FROM accounts WHERE id = ?");
    s.bind(1, id);
    if (s.next())
        return read_account(s);
    return std::nullopt;
}

std::optional<Account> AccountStore::by_name(const QString &name)
{
    return one("SELECT " DK_ACCOUNT_COLUMNS " FROM accounts WHERE name = ?", name);
}

std::optional<Account> AccountStore::by_serial(const QString &serial)
{
    return one("SELECT " DK_ACCOUNT_COLUMNS " FROM accounts WHERE serial = ?", serial);
}

std::optional<Account> AccountStore::by_email(const QString &email)
{
    // Matches case-insensitively through lower() on both sides and takes the first matching row.
    return one("SELECT " DK_ACCOUNT_COLUMNS " FROM accounts WHERE lower(email) = lower(?)", email);
}

std::optional<Account> AccountStore::by_machine(const QString &bios, const QString &disk)
{
    // Both identifiers must be real, or no account matches. Virtual accounts are skipped, and a
    // tie in last_seen goes to the higher id.
    if (!is_machine_id(bios) || !is_machine_id(disk))
        return std::nullopt;
    Statement s = db_.prepare("SELECT " DK_ACCOUNT_COLUMNS " FROM accounts WHERE machine_bios = ? AND machine_disk = ? "
                              "AND is_virtual = 0 ORDER BY last_seen DESC, id DESC LIMIT 1");
    s.bind(1, bios).bind(2, disk);
    if (s.next())
        return read_account(s);
    return std::nullopt;
}

std::optional<Account> AccountStore::house()
{
    // The house account with the lowest id, when there are several.
    Statement s = db_.prepare("SELECT " DK_ACCOUNT_COLUMNS " FROM accounts WHERE is_house = 1 ORDER BY id LIMIT 1");
    if (s.next())
        return read_account(s);
    return std::nullopt;
}

QString AccountStore::name_of(qint64 id)
{
    if (id == 0)
        return {};
    Statement s = db_.prepare("SELECT name FROM accounts WHERE id = ?");
    s.bind(1, id);
    return s.next() ? s.text(0) : QString();
}

qint64 AccountStore::create(const NewAccount &a)
{
    const QString now = now_text();
    // RETURNING id yields the new row's id; when no row comes back, create returns 0.
    Statement s = db_.prepare(
        "INSERT INTO accounts (name, serial, password_hash, email, note, referrer_id, lover_id, is_admin, is_virtual, "
        "is_house, fun_credit, machine_bios, machine_disk, registered_at, last_seen) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    s.bind(1, a.name).bind(2, a.serial).bind(3, a.password_hash);
    // An empty email is stored as NULL, as update_profile also does. lower(NULL) equals nothing,
    // so accounts without an email never collide in email_taken.
    if (a.email.isEmpty())
        s.bind_null(4);
    else
        s.bind(4, a.email);
    s.bind(5, a.note).bind_id(6, a.referrer_id).bind_id(7, a.lover_id);
    s.bind(8, a.is_admin ? 1 : 0).bind(9, a.is_virtual ? 1 : 0).bind(10, a.is_house ? 1 : 0);
    s.bind(11, a.fun_credit)
        .bind(12, stored_machine_id(a.machine_bios))
        .bind(13, stored_machine_id(a.machine_disk))
        .bind(14, now)
        .bind(15, now);
    // registered_at and last_seen both start at the same now.
    return s.next() ? s.int64(0) : 0;
}

bool AccountStore::update_profile(qint64 id, const QString &email, const QString &note)
{
    Statement s = db_.prepare("UPDATE accounts SET email = ?, note = ? WHERE id = ?");
    if (email.isEmpty())
        s.bind_null(1);
    else
        s.bind(1, email);
    s.bind(2, note).bind(3, id);
    return s.run();
}

bool AccountStore::set_password_hash(qint64 id, const QString &hash)
{
    Statement s = db_.prepare("UPDATE accounts SET password_hash = ? WHERE id = ?");
    s.bind(1, hash).bind(2, id);
    return s.run();
}

bool AccountStore::set_lover(qint64 id, qint64 lover_id)
{
    Statement s = db_.prepare("UPDATE accounts SET lover_id = ? WHERE id = ?");
    s.bind_id(1, lover_id).bind(2, id);
    return s.run();
}

bool AccountStore::set_machine(qint64 id, const QString &bios, const QString &disk)
{
    Statement s = db_.prepare("UPDATE accounts SET machine_bios = ?, machine_disk = ? WHERE id = ?");
    s.bind(1, stored_machine_id(bios)).bind(2, stored_machine_id(disk)).bind(3, id);
    return s.run();
}

bool AccountStore::set_fun_credit_at_least(qint64 id, int credit)
{
    Statement s = db_.prepare(
        "UPDATE accounts SET fun_credit = CASE WHEN fun_credit < ?1 THEN ?1 ELSE fun_credit END WHERE id = ?2");
    s.bind(1, credit).bind(2, id);
    return s.run();
}

void AccountStore::touch(qint64 id)
{
    Statement s = db_.prepare("UPDATE accounts SET last_seen = ? WHERE id = ?");
    s.bind(1, now_text()).bind(2, id);
    // The result of run() is not looked at; a failed touch leaves last_seen as it was.
    s.run();
}

qint64 AccountStore::fans_of(qint64 id)
{
    // Fans are the accounts whose lover_id is this id.
    Statement s = db_.prepare("SELECT count(*) FROM accounts WHERE lover_id = ?");
    s.bind(1, id);
    return s.next() ? s.int64(0) : 0;
}

qint64 AccountStore::referrals_of(qint64 id)
{
    Statement s = db_.prepare("SELECT count(*) FROM accounts WHERE referrer_id = ?");
    s.bind(1, id);
    return s.next() ? s.int64(0) : 0;
}

bool AccountStore::set_avatar(qint64 id, const QByteArray &jpeg, const QString &digest)
{
    Statement s = db_.prepare("UPDATE accounts SET avatar = ?, avatar_digest = ? WHERE id = ?");
    s.bind_blob(1, jpeg).bind(2, digest).bind(3, id);
    return s.run();
}

QByteArray AccountStore::avatar_of(const QString &name)
{
    Statement s = db_.prepare("SELECT avatar FROM accounts WHERE name = ?");
    s.bind(1, name);
    return s.next() ? s.blob(0) : QByteArray();
}

QList<PlayerSummary> AccountStore::search(const QString &text, int limit, qint64 *total)
{
    // Not LIKE: the search text's own "%" and "_" stay literal, and capitals
    // match only capitals. replace() leaves the name whole exactly when the
    // text is not in it.
    QList<PlayerSummary> out;
    {
        // Counts every match regardless of limit. The statement is prepared in any case but
        // stepped only when total is given.
        Statement c =
            db_.prepare("SELECT count(*) FROM accounts WHERE is_virtual = 0 AND replace(name, ?, '') <> name");
        c.bind(1, text);
        if (total)
            *total = c.next() ? c.int64(0) : 0;
    }
    // Ranks players by how many accounts name them as lover, then by name. last_seen is cut to its
    // first 10 characters.
    Statement s = db_.prepare(
        "SELECT a.name, a.avatar_digest, (SELECT count(*) FROM accounts f WHERE f.lover_id = a.id) AS fans, "
        "substr(a.last_seen, 1, 10) FROM accounts a WHERE a.is_virtual = 0 AND replace(a.name, ?, '') <> a.name "
        "ORDER BY fans DESC, a.name LIMIT ?");
    s.bind(1, text).bind(2, limit);
    while (s.next())
        out.append({s.text(0), s.text(1), s.int64(2), s.text(3)});
    return out;
}

bool AccountStore::name_taken(const QString &name)
{
    // Case-insensitive, so "Alice" and "alice" count as the same name.
    Statement s = db_.prepare("SELECT 1 FROM accounts WHERE lower(name) = lower(?)");
    s.bind(1, name);
    return s.next();
}

bool AccountStore::email_taken(const QString &email, qint64 except_id)
{
    // The id <> ? condition excludes only the given account; with the default 0, only a row with
    // id 0 would be skipped.
    Statement s = db_.prepare("SELECT 1 FROM accounts WHERE lower(email) = lower(?) AND id <> ?");
    s.bind(1, email).bind(2, except_id);
    return s.next();
}

} // namespace dk::srv
