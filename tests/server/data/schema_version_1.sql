-- The layout of the first dk-server SQLite files (schema version 1, before
-- the schema_version table), as those servers created it.
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    serial TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    email TEXT UNIQUE COLLATE NOCASE,
    note TEXT NOT NULL DEFAULT '',
    referrer_id INTEGER REFERENCES accounts(id),
    lover_id INTEGER REFERENCES accounts(id),
    is_admin INTEGER NOT NULL DEFAULT 0,
    is_virtual INTEGER NOT NULL DEFAULT 0,
    is_house INTEGER NOT NULL DEFAULT 0,
    fun_credit INTEGER NOT NULL DEFAULT 0 CHECK (fun_credit >= 0),
    deposits_cents INTEGER NOT NULL DEFAULT 0 CHECK (deposits_cents >= 0),
    winnings_cents INTEGER NOT NULL DEFAULT 0 CHECK (winnings_cents >= 0),
    referrals_cents INTEGER NOT NULL DEFAULT 0 CHECK (referrals_cents >= 0),
    machine_bios TEXT NOT NULL DEFAULT '`',
    machine_disk TEXT NOT NULL DEFAULT '`',
    avatar BLOB,
    avatar_digest TEXT,
    registered_at TEXT NOT NULL,
    last_seen TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_machine ON accounts(machine_bios, machine_disk);
CREATE INDEX IF NOT EXISTS accounts_lover ON accounts(lover_id);
CREATE INDEX IF NOT EXISTS accounts_referrer ON accounts(referrer_id);

CREATE TABLE IF NOT EXISTS games (
    id INTEGER PRIMARY KEY,
    game_id TEXT NOT NULL UNIQUE,
    announced_at TEXT NOT NULL,
    started_at TEXT NOT NULL,
    finished_at TEXT,
    k1 INTEGER NOT NULL,
    k2 INTEGER NOT NULL,
    seed INTEGER NOT NULL,
    start_balance INTEGER NOT NULL,
    end_balance INTEGER NOT NULL,
    rounds INTEGER NOT NULL,
    rounds_played INTEGER NOT NULL DEFAULT 0,
    numbers TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS game_rooms (
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    status TEXT NOT NULL,
    mode TEXT NOT NULL,
    players INTEGER NOT NULL,
    tickets INTEGER NOT NULL,
    sales_cents INTEGER NOT NULL,
    pool_cents INTEGER NOT NULL,
    system_cents INTEGER NOT NULL,
    referral_cents INTEGER NOT NULL,
    dasher_prize_cents INTEGER NOT NULL,
    kp1_name TEXT, kp1_lover TEXT, kp1_balance INTEGER, kp1_prize_cents INTEGER,
    kp2_name TEXT, kp2_lover TEXT, kp2_balance INTEGER, kp2_prize_cents INTEGER,
    kp3_name TEXT, kp3_lover TEXT, kp3_balance INTEGER, kp3_prize_cents INTEGER,
    PRIMARY KEY (game_id, room)
);

CREATE TABLE IF NOT EXISTS tickets (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    price_cents INTEGER NOT NULL,
    fun_units INTEGER NOT NULL,
    lover_id INTEGER REFERENCES accounts(id),
    referrer_id INTEGER REFERENCES accounts(id),
    status INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    closed_at TEXT
);
CREATE INDEX IF NOT EXISTS tickets_account ON tickets(account_id, created_at);
CREATE INDEX IF NOT EXISTS tickets_status ON tickets(status);

CREATE TABLE IF NOT EXISTS referral_earnings (
    id INTEGER PRIMARY KEY,
    referrer_id INTEGER NOT NULL REFERENCES accounts(id),
    player_id INTEGER NOT NULL REFERENCES accounts(id),
    ticket_id INTEGER NOT NULL REFERENCES tickets(id),
    ticket_price_cents INTEGER NOT NULL,
    balance_after_cents INTEGER NOT NULL,
    earnings_cents INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS referral_earnings_referrer ON referral_earnings(referrer_id, created_at);

CREATE TABLE IF NOT EXISTS winnings (
    id INTEGER PRIMARY KEY,
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    place INTEGER NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    lover_id INTEGER REFERENCES accounts(id),
    prize_cents INTEGER NOT NULL,
    fun_units INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS winnings_account ON winnings(account_id, created_at);
CREATE INDEX IF NOT EXISTS winnings_lover ON winnings(lover_id, created_at);

CREATE TABLE IF NOT EXISTS system_ledger (
    id INTEGER PRIMARY KEY,
    game_id TEXT NOT NULL,
    room TEXT NOT NULL,
    amount_cents INTEGER NOT NULL,
    reason TEXT NOT NULL,
    created_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS deposits (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    payment_id TEXT NOT NULL,
    amount_cents INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS deposits_account ON deposits(account_id, created_at);

CREATE TABLE IF NOT EXISTS payment_cards (
    payment_id TEXT PRIMARY KEY,
    amount_cents INTEGER NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,
    account_id INTEGER REFERENCES accounts(id),
    created_at TEXT NOT NULL,
    used_at TEXT
);

CREATE TABLE IF NOT EXISTS withdraws (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    amount_cents INTEGER NOT NULL,
    destination TEXT NOT NULL,
    currency TEXT NOT NULL,
    wallet TEXT NOT NULL,
    status INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    processed_at TEXT
);
CREATE INDEX IF NOT EXISTS withdraws_account ON withdraws(account_id, created_at);
