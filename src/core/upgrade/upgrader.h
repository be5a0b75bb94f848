#pragma once

#include "core/upgrade/version_info.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkReply;

namespace dk {

// The automatic upgrade, without windows: asks the operator's site which
// version is current, and replaces this program's file with a newer one.
// Everything runs on the event loop; nothing waits. Every failure leaves the
// program file as it was and is reported once through failed().
class Upgrader : public QObject {
    Q_OBJECT
public:
    explicit Upgrader(QString program_file, int own_version = program_version(), QObject *parent = nullptr);
    ~Upgrader() override;

    // A transfer that receives nothing for this long fails.
    void set_timeout_ms(int ms) { timeout_ms_ = ms; }

    // Reads the version information: offered() when it names a newer
    // version, up_to_date() otherwise, or failed().
    void check(const QUrl &version_url);

    // Whether the program's folder takes new files (a portable copy). A
    // program the system's package manager installed cannot replace itself.
    bool can_replace() const;

    // Downloads the offered program beside the old one, checks its size and
    // digest, keeps the old file as "<program>.bak" and renames the new one
    // into place: replaced(), or failed().
    void download(const VersionInfo &offer);
    void cancel();
    bool busy() const { return !reply_.isNull(); }

    const QString &program_file() const { return program_file_; }
    void set_program_file(const QString &file) { program_file_ = file; }
    QString partial_file() const { return program_file_ + QStringLiteral(".download"); }
    QString backup_file() const { return program_file_ + QStringLiteral(".bak"); }

Q_SIGNALS:
    void offered(const dk::VersionInfo &offer);
    void up_to_date(int version);
    void progress(qint64 received, qint64 total);
    void replaced();
    void failed(const QString &reason);

private:
    QNetworkReply *get(const QUrl &url);
    void on_version_received();
    void on_data();
    void on_download_finished();
    void install();
    void fail(const QString &reason);

    QString program_file_;
    int own_version_;
    int timeout_ms_ = 30'000;
    // Made on first use: a client that never checks holds no network state.
    std::unique_ptr<QNetworkAccessManager> net_;
    QPointer<QNetworkReply> reply_;
    VersionInfo offer_;
    QFile part_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 received_ = 0;
};

} // namespace dk
