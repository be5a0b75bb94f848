#pragma once

#include "core/upgrade/program_copy.h"
#include "core/upgrade/version_info.h"
#include "core/upgrade/version_statement.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTemporaryFile>

#include <functional>
#include <memory>

class QNetworkReply;

namespace dk {

// The automatic upgrade, without windows: reads the operator's signed
// version statement, and replaces this program's file with the newer one it
// names. Everything runs on the event loop; nothing waits. Every failure
// leaves the program file as it was and is reported once, through refused()
// for a statement that does not hold, failed() for everything else.
class Upgrader : public QObject {
    Q_OBJECT
public:
    explicit Upgrader(QString program_file, int own_version = program_version(), QObject *parent = nullptr);
    ~Upgrader() override;

    // A transfer that receives nothing for this long fails.
    void set_timeout_ms(int ms) { timeout_ms_ = ms; }
    // The operator's public keys; without one nothing is ever offered.
    void set_trusted_keys(const QList<QByteArray> &keys) { keys_ = keys; }
    const QList<QByteArray> &trusted_keys() const { return keys_; }
    // The issue time of the newest statement accepted before (replays).
    void set_newest_issued(const QDateTime &issued) { newest_issued_ = issued; }
    const QDateTime &newest_issued() const { return newest_issued_; }
    // The clock that decides whether a statement has expired (UTC).
    void set_clock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Where the package manager lists its files (tests lay out their own).
    void set_package_lists(const QString &folder) { package_lists_ = folder; }

    // Reads the statement: offered() when it names a newer version,
    // up_to_date() for this version, refused() or failed() otherwise.
    // accepted() comes first for every statement that holds.
    void check(const QUrl &statement_url);

    CopyKind copy_kind() const;
    // Only a portable copy replaces itself.
    bool can_replace() const { return copy_kind() == CopyKind::Portable; }

    // Downloads the offered program into a private file in the download
    // folder, stops at the signed size, checks the SHA-256 digest, keeps
    // the old file as "<program>.bak" and renames the new one into place:
    // replaced(), or failed(). Each download address is tried in turn.
    void download(const VersionStatement &offer);
    // The player's data folder; without one the program's own folder.
    void set_download_folder(const QString &folder) { download_folder_ = folder; }
    QString download_folder() const;
    void cancel();
    bool busy() const { return !reply_.isNull(); }

    const QString &program_file() const { return program_file_; }
    void set_program_file(const QString &file) { program_file_ = file; }
    QString backup_file() const { return program_file_ + QStringLiteral(".bak"); }
    // The partial download's name pattern (hidden, never executable).
    QString partial_file_pattern() const;
    // Where a verified download that cannot be renamed across file systems
    // is copied to first, beside the program.
    QString staged_file_pattern() const;

Q_SIGNALS:
    void accepted(const QDateTime &issued);
    void offered(const dk::VersionStatement &offer);
    void up_to_date(int version);
    void refused(const QString &reason);
    void progress(qint64 received, qint64 total);
    void replaced();
    void failed(const QString &reason);

private:
    QNetworkReply *get(const QUrl &url, qint64 read_buffer);
    void on_statement_data();
    void on_statement_received();
    void start_download();
    void on_download_headers();
    void on_data();
    void on_download_finished();
    void install();
    // Moves the verified download onto the program's file system: the
    // download itself when it is already there, else a checked copy.
    std::unique_ptr<QTemporaryFile> stage_beside_program(QString *error);
    // One address failed: the next is tried, or the download fails.
    void address_failed(const QString &reason);
    void fail(const QString &reason);
    void drop_reply();
    void remove_leftovers() const;

    QString program_file_;
    QString download_folder_;
    int own_version_;
    int timeout_ms_ = 30'000;
    QList<QByteArray> keys_;
    QDateTime newest_issued_;
    std::function<QDateTime()> clock_;
    QString package_lists_ = QString::fromLatin1(kDpkgInfoFolder);
    // Made on first use: a client that never checks holds no network state.
    std::unique_ptr<QNetworkAccessManager> net_;
    QPointer<QNetworkReply> reply_;
    QByteArray statement_;
    VersionStatement offer_;
    qsizetype url_index_ = 0;
    std::unique_ptr<QTemporaryFile> part_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 received_ = 0;
};

} // namespace dk
