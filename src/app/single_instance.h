#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace dk {

// One running copy per machine: a lock file in the system's temporary folder
// (a copy that crashed leaves a lock whose owner is gone, which the next
// start takes over) and a local server through which a second copy asks the
// first to bring its main window to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; it then listens for later copies.
    bool acquire();
    // From a later copy: asks the running one to show itself.
    bool ask_first_to_raise(int timeout_ms = 1000);

    QString lock_file_name() const;

Q_SIGNALS:
    void raise_requested();

private:
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace dk
