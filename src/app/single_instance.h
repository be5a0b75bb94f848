#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace dk {

// The folder for this user's lock and socket: $XDG_RUNTIME_DIR when it is a
// folder of the user's own that no one else may enter, else
// "<temp>/dk-roulette-<uid>", made (0700) and checked the same way. Empty
// when neither can be trusted.
QString user_runtime_folder(const QString &xdg_runtime_dir, const QString &temp_folder);
QString user_runtime_folder(); // from the environment

// One running copy per user: a lock file in the user's runtime folder (a
// copy that crashed leaves a lock whose owner is gone, which the next start
// takes over) and a local socket beside it through which a second copy asks
// the first to bring its main window to the front. Other users of the
// machine have folders of their own and run their own copies.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QString folder = user_runtime_folder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; it then listens for later copies.
    // Also true when no private folder exists to hold the lock: the player
    // is not kept out by a check that cannot be made.
    bool acquire();
    // From a later copy: asks the running one to show itself.
    bool ask_first_to_raise(int timeout_ms = 1000);

    QString lock_file_name() const;
    QString socket_name() const;

Q_SIGNALS:
    void raise_requested();

private:
    QString key_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace dk
