#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace dk::srv {

// Passwords arrive as MD5 digests; the digest itself must never be stored,
// since it works as the password. It is stored as an Argon2id string from
// libsodium, with its own random salt and cost. Hashing is slow by design,
// so it runs on worker threads and reports back on the owner's thread.
class PasswordHasher : public QObject {
    Q_OBJECT
public:
    enum class Cost { Minimal, Interactive, Moderate };

    explicit PasswordHasher(Cost cost, QObject *parent = nullptr);
    ~PasswordHasher() override;

    // The callbacks run on this object's thread, and not at all once it is gone.
    void hash(const QString &digest, std::function<void(QString)> done);
    void verify(const QString &stored, const QString &digest, std::function<void(bool)> done);

    QString hash_now(const QString &digest) const; // empty on failure
    static bool verify_now(const QString &stored, const QString &digest);

    // The digest as the client sends it: 32 hexadecimal digits.
    static bool is_digest(const QString &digest);
    static QString normalised(const QString &digest) { return digest.toUpper(); }

private:
    Cost cost_;
    QThreadPool pool_;
};

} // namespace dk::srv
