#include "server/store/schema.h"

#include "server/store/database.h"

namespace dk::srv {
namespace {

// Money is stored in hundredths of a token, so sums are exact. Times are
// local "yyyy-MM-dd hh:mm:ss" text, the form the date-range searches compare
// (the same order on both engines, whatever the collation). {id}, {blob} and
// {nocase} are the words each engine spells its own way.
constexpr const char *kVersion1 = R"SQL(
CREATE TABLE IF NOT EXISTS accounts (
    id {id},
    name TEXT NOT NULL UNIQUE,
    serial TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    email TEXT UNIQUE {nocase},
    note TEXT NOT NULL DEFAULT '',
    referrer_id BIGINT REFERENCES accounts(id),
    lover_id BIGINT REFERENCES accounts(id),
    is_admin BIGINT NOT NULL DEFAULT 0,
    is_virtual BIGINT NOT NULL DEFAULT 0,
    is_house BIGINT NOT NULL DEFAULT 0,
    fun_credit BIGINT NOT NULL DEFAULT 0 CHECK (fun_credit >= 0),
    deposits_cents BIGINT NOT NULL DEFAULT 0 CHECK (deposits_cents >= 0),
    winnings_cents BIGINT NOT NULL DEFAULT 0 CHECK (winnings_cents >= 0),
    referrals_cents BIGINT NOT NULL DEFAULT 0 CHECK (referrals_cents >= 0),
    machine_bios TEXT NOT NULL DEFAULT '`',
    machine_disk TEXT NOT NULL DEFAULT '`',
    avatar {blob},
    avatar_digest TEXT,
    registered_at TEXT NOT NULL,
    last_seen TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_machine ON accounts(machine_bios, machine_disk);
CREATE INDEX IF NOT EXISTS accounts_lover ON accounts(lover_id);
CREATE INDEX IF NOT EXISTS accounts_referrer ON accounts(referrer_id);

CREATE TABLE IF NOT EXISTS games (
    id {id},
    game_id TEXT NOT NULL UNIQUE,
    announced_at TEXT NOT NULL,
    started_at TEXT NOT NULL,
    finished_at TEXT,
    k1 BIGINT NOT NULL,
    k2 BIGINT NOT NULL,
    seed BIGINT NOT NULL,
    start_balance BIGINT NOT NULL,
    end_balance BIGINT NOT NULL,
    rounds BIGINT NOT NULL,
    rounds_played BIGINT NOT NULL DEFAULT 0,
    numbers TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS game_rooms (
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    status TEXT NOT NULL,
    mode TEXT NOT NULL,
    players BIGINT NOT NULL,
    tickets BIGINT NOT NULL,
    sales_cents BIGINT NOT NULL,
    pool_cents BIGINT NOT NULL,
    system_cents BIGINT NOT NULL,
    referral_cents BIGINT NOT NULL,
    dasher_prize_cents BIGINT NOT NULL,
    kp1_name TEXT, kp1_lover TEXT, kp1_balance BIGINT, kp1_prize_cents BIGINT,
    kp2_name TEXT, kp2_lover TEXT, kp2_balance BIGINT, kp2_prize_cents BIGINT,
    kp3_name TEXT, kp3_lover TEXT, kp3_balance BIGINT, kp3_prize_cents BIGINT,
    PRIMARY KEY (game_id, room)
);

CREATE TABLE IF NOT EXISTS tickets (
    id {id},
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    price_cents BIGINT NOT NULL,
    fun_units BIGINT NOT NULL,
    lover_id BIGINT REFERENCES accounts(id),
    referrer_id BIGINT REFERENCES accounts(id),
    status BIGINT NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    closed_at TEXT
);
CREATE INDEX IF NOT EXISTS tickets_account ON tickets(account_id, created_at);
CREATE INDEX IF NOT EXISTS tickets_status ON tickets(status);

CREATE TABLE IF NOT EXISTS referral_earnings (
    id {id},
    referrer_id BIGINT NOT NULL REFERENCES accounts(id),
    player_id BIGINT NOT NULL REFERENCES accounts(id),
    ticket_id BIGINT NOT NULL REFERENCES tickets(id),
    ticket_price_cents BIGINT NOT NULL,
    balance_after_cents BIGINT NOT NULL,
    earnings_cents BIGINT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS referral_earnings_referrer ON referral_earnings(referrer_id, created_at);

CREATE TABLE IF NOT EXISTS winnings (
    id {id},
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    place BIGINT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    lover_id BIGINT REFERENCES accounts(id),
    prize_cents BIGINT NOT NULL,
    fun_units BIGINT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS winnings_account ON winnings(account_id, created_at);
CREATE INDEX IF NOT EXISTS winnings_lover ON winnings(lover_id, created_at);

CREATE TABLE IF NOT EXISTS system_ledger (
    id {id},
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    amount_cents BIGINT NOT NULL,
    reason TEXT NOT NULL,
    created_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS deposits (
    id {id},
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    payment_id TEXT NOT NULL,
    amount_cents BIGINT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS deposits_account ON deposits(account_id, created_at);

CREATE TABLE IF NOT EXISTS payment_cards (
    payment_id TEXT PRIMARY KEY,
    amount_cents BIGINT NOT NULL,
    state BIGINT NOT NULL DEFAULT 0,
    account_id BIGINT REFERENCES accounts(id),
    created_at TEXT NOT NULL,
    used_at TEXT
);

CREATE TABLE IF NOT EXISTS withdraws (
    id {id},
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    amount_cents BIGINT NOT NULL,
    destination TEXT NOT NULL,
    currency TEXT NOT NULL,
    wallet TEXT NOT NULL,
    status BIGINT NOT NULL,
    created_at TEXT NOT NULL,
    processed_at TEXT
);
CREATE INDEX IF NOT EXISTS withdraws_account ON withdraws(account_id, created_at);
)SQL";

// Names and e-mail addresses are compared through lower() on both engines:
// these indexes keep those compares quick, and e-mail addresses unique
// regardless of case where the column's collation does not. Only held
// tickets are ever looked up by status, by their game and room: an index of
// those alone stays small, and a settled ticket leaves it rather than adding
// an entry to it.
constexpr const char *kVersion2 = R"SQL(
CREATE UNIQUE INDEX IF NOT EXISTS accounts_email_lower ON accounts(lower(email));
CREATE INDEX IF NOT EXISTS accounts_name_lower ON accounts(lower(name));
DROP INDEX IF EXISTS tickets_status;
CREATE INDEX IF NOT EXISTS tickets_held ON tickets(game_id, room) WHERE status = 0;
)SQL";

// PostgreSQL checks a foreign key row by row, with a lock on the row it
// names: for a room's referral earnings (one row per ticket, written in the
// settlement of those very tickets, from rows read in it) that tripled the
// cost of a settlement. SQLite's checks cost next to nothing and stay.
constexpr const char *kVersion2Postgres = R"SQL(
ALTER TABLE referral_earnings DROP CONSTRAINT IF EXISTS referral_earnings_referrer_id_fkey,
    DROP CONSTRAINT IF EXISTS referral_earnings_player_id_fkey,
    DROP CONSTRAINT IF EXISTS referral_earnings_ticket_id_fkey;
)SQL";

// A room's settlement marks its thousand tickets settled at once. With an
// index over the held tickets alone, every such row leaves that index, and
// PostgreSQL writes each one anew with entries in every index of the table:
// that was most of a settlement's cost. Rooms with tickets that may still be
// held are now listed on their own (a ticket's purchase lists its room; a
// room leaves the list once recorded with none held), so the tickets are
// found through their room and no index looks at a ticket's status. On
// PostgreSQL the settled rows then stay on their pages, in place, for which
// each page keeps room for a second version of its rows.
constexpr const char *kVersion3 = R"SQL(
CREATE TABLE IF NOT EXISTS open_rooms (
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    PRIMARY KEY (game_id, room)
);
INSERT INTO open_rooms (game_id, room) SELECT DISTINCT game_id, room FROM tickets WHERE status = 0;
DROP INDEX IF EXISTS tickets_held;
CREATE INDEX IF NOT EXISTS tickets_room ON tickets(game_id, room);
)SQL";

constexpr const char *kVersion3Postgres = R"SQL(
ALTER TABLE tickets SET (fillfactor = 40);
)SQL";

// Step N brings version N - 1 to version N: its SQL for both engines, then
// what PostgreSQL alone needs.
struct Step {
    const char *sql;
    const char *postgres = nullptr;
};
constexpr Step kSteps[kSchemaVersion] = {{kVersion1}, {kVersion2, kVersion2Postgres}, {kVersion3, kVersion3Postgres}};

QByteArray spelled(const char *sql, const SchemaWords &words)
{
    QByteArray out(sql);
    out.replace("{id}", words.id);
    out.replace("{blob}", words.blob);
    out.replace("{nocase}", words.nocase);
    return out;
}

int read_version(Database &db)
{
    Statement s = db.prepare("SELECT version FROM schema_version");
    return s.next() ? int(s.int64(0)) : -1;
}

} // namespace

int schema_version(Database &db)
{
    if (db.has_table(QStringLiteral("schema_version")))
        return read_version(db);
    // The first files had no version table.
    return db.has_table(QStringLiteral("accounts")) ? 1 : 0;
}

bool migrate_schema(Database &db, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!db.has_table(QStringLiteral("schema_version"))) {
        Transaction tx(db);
        const int found = schema_version(db);
        bool ok = db.exec_script("CREATE TABLE schema_version (version BIGINT NOT NULL)");
        if (ok) {
            Statement add = db.prepare("INSERT INTO schema_version (version) VALUES (?)");
            ok = add.bind(1, found).run();
        }
        if (!ok || !tx.commit())
            return fail(QStringLiteral("cannot record the schema version: %1").arg(db.last_error()));
    }
    const int version = read_version(db);
    if (version < 0)
        return fail(QStringLiteral("cannot read the schema version: %1").arg(db.last_error()));
    if (version > kSchemaVersion) {
        return fail(QStringLiteral("the database has schema version %1, newer than this dk-server's %2")
                        .arg(version)
                        .arg(kSchemaVersion));
    }
    for (int next = version + 1; next <= kSchemaVersion; ++next) {
        Transaction tx(db);
        const Step &step = kSteps[next - 1];
        QByteArray sql = spelled(step.sql, db.schema_words());
        if (step.postgres && db.engine() == Engine::Postgres)
            sql += step.postgres;
        Statement mark = db.prepare("UPDATE schema_version SET version = ?");
        if (!db.exec_script(sql.constData()) || !mark.bind(1, next).run() || !tx.commit())
            return fail(QStringLiteral("cannot bring the schema to version %1: %2").arg(next).arg(db.last_error()));
    }
    return true;
}

bool create_schema(Database &db)
{
    QString error;
    if (migrate_schema(db, &error))
        return true;
    qCritical("%s", qPrintable(error));
    return false;
}

QStringList schema_tables()
{
    return {QStringLiteral("accounts"),          QStringLiteral("games"),
            QStringLiteral("game_rooms"),        QStringLiteral("tickets"),
            QStringLiteral("referral_earnings"), QStringLiteral("winnings"),
            QStringLiteral("system_ledger"),     QStringLiteral("deposits"),
            QStringLiteral("payment_cards"),     QStringLiteral("withdraws")};
}

} // namespace dk::srv
