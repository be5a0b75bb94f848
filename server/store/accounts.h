#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace dk::srv {

class Database;

struct Account {
    qint64 id = 0;
    QString name;
    QString serial;
    QString password_hash;
    QString email; // empty when none
    QString note;
    qint64 referrer_id = 0;
    qint64 lover_id = 0;
    bool is_admin = false;
    bool is_virtual = false;
    bool is_house = false;
    int fun_credit = 0;
    qint64 deposits_cents = 0;
    qint64 winnings_cents = 0;
    qint64 referrals_cents = 0;
    QString machine_bios;
    QString machine_disk;
    QString avatar_digest; // empty when none
    QString registered_at;
    QString last_seen;
};

struct NewAccount {
    QString name;
    QString serial;
    QString password_hash;
    QString email;
    QString note;
    qint64 referrer_id = 0;
    qint64 lover_id = 0;
    bool is_admin = false;
    bool is_virtual = false;
    bool is_house = false;
    int fun_credit = 0;
    QString machine_bios;
    QString machine_disk;
};

// A machine identifier the server goes by: 1 to 48 characters, not the
// empty marker. Anything else is no identifier at all: it never matches a
// stored one and is never stored as one (an account keeps an empty text).
bool is_machine_id(const QString &id);
// The account may log in from this machine: each identifier the account
// holds is given, and equal. One it was registered without is not asked.
bool on_account_machine(const Account &account, const QString &bios, const QString &disk);

struct PlayerSummary {
    QString name;
    QString avatar_digest;
    qint64 fans = 0;
    QString last_seen; // yyyy-MM-dd
};

// Every read and write of the accounts table.
class AccountStore {
public:
    explicit AccountStore(Database &db)
        : db_(db)
    {}

    std::optional<Account> by_id(qint64 id);
    std::optional<Account> by_name(const QString &name);
    std::optional<Account> by_serial(const QString &serial);
    std::optional<Account> by_email(const QString &email);
    // The account most recently seen of those registered on this machine,
    // by both of its identifiers (nothing when either is no identifier).
    std::optional<Account> by_machine(const QString &bios, const QString &disk);
    std::optional<Account> house();

    QString name_of(qint64 id); // empty for 0 or unknown

    qint64 create(const NewAccount &account); // 0 on failure
    bool update_profile(qint64 id, const QString &email, const QString &note);
    bool set_password_hash(qint64 id, const QString &hash);
    bool set_lover(qint64 id, qint64 lover_id);
    bool set_machine(qint64 id, const QString &bios, const QString &disk);
    bool set_fun_credit_at_least(qint64 id, int credit);
    void touch(qint64 id);

    qint64 fans_of(qint64 id);
    qint64 referrals_of(qint64 id);

    bool set_avatar(qint64 id, const QByteArray &jpeg, const QString &digest);
    QByteArray avatar_of(const QString &name);

    // Real players whose name holds the text, most fans first.
    QList<PlayerSummary> search(const QString &text, int limit, qint64 *total);

    bool name_taken(const QString &name);
    // Taken by an account other than except_id.
    bool email_taken(const QString &email, qint64 except_id = 0);

private:
    std::optional<Account> one(const char *sql, const QString &key);
    Database &db_;
};

} // namespace dk::srv
