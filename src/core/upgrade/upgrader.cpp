/*
 * Fetches a signed version statement and, on request, replaces the program file with the download
 * it names, all driven by network reply signals. check() streams the statement into statement_
 * with a size cap and hands it to check_statement(). download() streams the chosen address into a
 * temporary file, counting bytes in received_ and hashing them in hash_; it moves to the next
 * address through address_failed() and ends in install(). reply_ is the one live transfer: busy()
 * reads it, each handler returns early once it is cleared, and fail() and drop_reply() clear it
 * before any signal is emitted.
 */
#include "core/upgrade/upgrader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk {
namespace {

// What the download holds in memory before it is written out.
constexpr qint64 kDownloadBuffer = 256 * 1024;

// False for a negative handle as well as for an fsync error, so a file whose handle is gone counts
// as unwritten.
bool sync_file(int fd)
{
    return fd >= 0 && ::fsync(fd) == 0;
}

// The rename itself must reach the disk too, or a crash could bring the
// old name back.
void sync_folder(const QString &folder)
{
    // O_DIRECTORY makes the open fail on anything but a folder. An open or fsync failure is
    // ignored, because the rename this follows has already taken place.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Upgrader::Upgrader(QString program_file, int own_version, QObject *parent)
    : QObject(parent)
    , program_file_(std::move(program_file))
    , own_version_(own_version)
{}

// The reply goes first, disconnected and aborted, so none of its signals reaches this object while
// it is torn down. Resetting part_ then lets the temporary file delete a partial download.
Upgrader::~Upgrader()
{
    drop_reply();
    part_.reset();
}

// Each request bypasses the cache, follows at most five redirects and fails after timeout_ms_
// without data. The read buffer bounds how much Qt holds before a readyRead handler drains it. The
// new reply replaces reply_, so callers check busy() first.
QNetworkReply *Upgrader::get(const QUrl &url, qint64 read_buffer)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout_ms_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(5);
    if (!net_)
        net_ = std::make_unique<QNetworkAccessManager>();
    reply_ = net_->get(request);
    reply_->setReadBufferSize(read_buffer);
    return reply_;
}

// reply_ is cleared and the reply disconnected before abort(), so the finished signal that abort()
// can emit reaches no handler and busy() is already false. deleteLater() is used because this can
// run inside one of the reply's own signals.
void Upgrader::drop_reply()
{
    if (QNetworkReply *reply = reply_) {
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// A second call while a transfer runs is ignored without a signal. With no keys the check is
// refused before any network use, since check_statement() could accept nothing.
void Upgrader::check(const QUrl &statement_url)
{
    if (busy())
        return;
    if (keys_.isEmpty()) {
        Q_EMIT refused(QStringLiteral("this copy knows no signing key, so it offers no upgrade"));
        return;
    }
    statement_.clear();
    // One byte past kMaxEnvelopeBytes is enough for on_statement_data() to see that the statement
    // is too large.
    QNetworkReply *reply = get(statement_url, kMaxEnvelopeBytes + 1);
    connect(reply, &QNetworkReply::readyRead, this, &Upgrader::on_statement_data);
    connect(reply, &QNetworkReply::finished, this, &Upgrader::on_statement_received);
}

// Runs for each readyRead and once more at the end. Once the total passes the limit, the transfer
// is dropped, which clears reply_ so on_statement_received() stops after draining.
void Upgrader::on_statement_data()
{
    statement_ += reply_->readAll();
    if (statement_.size() > kMaxEnvelopeBytes) {
        const QString url = reply_->request().url().toDisplayString();
        drop_reply();
        statement_.clear();
        Q_EMIT refused(QStringLiteral("the version statement from %1 is larger than %2 bytes").arg(url).arg(kMaxEnvelopeBytes));
    }
}

// The first check covers a finished signal after the reply was dropped; the second covers a size
// refusal raised by the final drain. reply_ is cleared before any signal, so a slot sees busy()
// false and may start another check.
void Upgrader::on_statement_received()
{
    if (!reply_)
        return;
    on_statement_data();
    if (!reply_)
        return;
    QNetworkReply *reply = reply_;
    const QString url = reply->request().url().toDisplayString();
    const QUrl base = reply->url(); // after redirects: the statement's own address
    const QNetworkReply::NetworkError error = reply->error();
    const QString error_text = reply->errorString();
    reply_.clear();
    reply->deleteLater();
    const QByteArray bytes = std::exchange(statement_, QByteArray());
    if (error != QNetworkReply::NoError) {
        Q_EMIT failed(QStringLiteral("no version statement from %1 (%2)").arg(url, error_text));
        return;
    }
    StatementPolicy policy;
    policy.trusted_keys = keys_;
    policy.own_version = own_version_;
    // clock_ lets a caller fix the time used for expiry; without one the current UTC time decides.
    policy.now = clock_ ? clock_() : QDateTime::currentDateTimeUtc();
    policy.newest_issued = newest_issued_;
    const StatementCheck check = check_statement(bytes, base, policy);
    if (check.outcome == StatementCheck::Outcome::Refused) {
        Q_EMIT refused(QStringLiteral("the version statement from %1 is refused: %2").arg(url, check.reason));
        return;
    }
    // accepted() fires only when the issue time moves forward: a statement issued at the same
    // second as newest_issued_ passes check_statement() but does not fire it again. It always
    // comes before offered() or up_to_date().
    if (!newest_issued_.isValid() || check.statement.issued > newest_issued_) {
        newest_issued_ = check.statement.issued;
        Q_EMIT accepted(newest_issued_);
    }
    if (check.outcome == StatementCheck::Outcome::Newer)
        Q_EMIT offered(check.statement);
    else
        Q_EMIT up_to_date(check.statement.version);
}

CopyKind Upgrader::copy_kind() const
{
    return program_copy_kind(program_file_, package_lists_);
}

QString Upgrader::download_folder() const
{
    // An empty download_folder_ falls back to the program's folder. A set one is normalized by
    // cleanPath, so patterns built from it carry no doubled or trailing separators.
    return download_folder_.isEmpty() ? QFileInfo(program_file_).absolutePath() : QDir::cleanPath(download_folder_);
}

QString Upgrader::partial_file_pattern() const
{
    // For a program file named game this gives <folder>/.game.XXXXXX.part. QTemporaryFile replaces
    // the XXXXXX with unique characters, and the leading dot hides the file.
    return download_folder() + QStringLiteral("/.") + QFileInfo(program_file_).fileName() +
           QStringLiteral(".XXXXXX.part");
}

QString Upgrader::staged_file_pattern() const
{
    const QFileInfo program(program_file_);
    return program.absolutePath() + QStringLiteral("/.") + program.fileName() + QStringLiteral(".XXXXXX.staged");
}

void Upgrader::remove_leftovers() const
{
    // A copy that was killed during a download leaves its partial file; it
    // was never executable, but it takes room.
    const QString name = QFileInfo(program_file_).fileName();
    const QList<QPair<QString, QString>> leftovers{
        {download_folder(), u'.' + name + QStringLiteral(".*.part")},
        {QFileInfo(program_file_).absolutePath(), u'.' + name + QStringLiteral(".*.staged")},
    };
    for (const auto &[path, pattern] : leftovers) {
        const QDir folder(path);
        // QDir::Hidden is needed because both patterns start with a dot.
        for (const QFileInfo &f : folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
            // Symbolic links and files owned by another user are skipped, so only this user's own
            // leftovers matching the two patterns are deleted.
            if (!f.isSymLink() && f.ownerId() == uint(::geteuid()))
                QFile::remove(f.absoluteFilePath());
        }
    }
}

// Busy calls are ignored. An installed copy, an offer without addresses, or a size of zero or less
// fails at once, before leftovers are touched or any file is made.
void Upgrader::download(const VersionStatement &offer)
{
    if (busy())
        return;
    if (!can_replace()) {
        Q_EMIT failed(QStringLiteral("this copy is installed and cannot replace itself"));
        return;
    }
    if (offer.urls.isEmpty() || offer.size <= 0) {
        Q_EMIT failed(QStringLiteral("the offer names no download"));
        return;
    }
    offer_ = offer;
    // Addresses are tried in their listed order, starting from the first.
    url_index_ = 0;
    remove_leftovers();
    start_download();
}

// Does nothing when idle. Otherwise it aborts the transfer, deletes the partial file and emits
// failed() once.
void Upgrader::cancel()
{
    if (busy())
        fail(QStringLiteral("canceled"));
}

void Upgrader::start_download()
{
    // Each address starts over: the count and digest are reset here, and address_failed() has
    // already deleted the previous partial file.
    received_ = 0;
    hash_.reset();
    // The partial file lives in the player's data folder, private (0600),
    // and is not executable until its digest has been checked.
    if (!QDir().mkpath(download_folder())) {
        fail(QStringLiteral("cannot make the folder %1").arg(download_folder()));
        return;
    }
    part_ = std::make_unique<QTemporaryFile>(partial_file_pattern());
    if (!part_->open()) {
        fail(QStringLiteral("cannot write a file in %1 (%2)").arg(download_folder(), part_->errorString()));
        return;
    }
    QNetworkReply *reply = get(offer_.urls.at(url_index_), kDownloadBuffer);
    connect(reply, &QNetworkReply::metaDataChanged, this, &Upgrader::on_download_headers);
    connect(reply, &QNetworkReply::readyRead, this, &Upgrader::on_data);
    connect(reply, &QNetworkReply::finished, this, &Upgrader::on_download_finished);
}

// A Content-Length above the signed size rejects this address before the body arrives. A missing
// or smaller length passes, and on_data() enforces the size byte by byte.
void Upgrader::on_download_headers()
{
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > offer_.size)
        address_failed(QStringLiteral("the server announces %1 bytes, more than the signed %2")
                           .arg(length.toLongLong())
                           .arg(offer_.size));
}

void Upgrader::on_data()
{
    // on_download_finished() calls this too, after a failure may already have cleared reply_.
    if (!reply_)
        return;
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty())
        return;
    received_ += chunk.size();
    // The limit is checked before writing, so the file never holds more than the signed size. With
    // a size of 1000 and 900 bytes received, a 200-byte chunk makes 1100 and fails the address
    // unwritten.
    if (received_ > offer_.size) {
        address_failed(QStringLiteral("the server sends more than the signed %1 bytes").arg(offer_.size));
        return;
    }
    // A short write is a local disk problem, not the address's, so it ends the whole download
    // instead of trying the next address.
    if (part_->write(chunk) != chunk.size()) {
        fail(QStringLiteral("cannot write %1 (%2)").arg(part_->fileName(), part_->errorString()));
        return;
    }
    hash_.addData(chunk);
    Q_EMIT progress(received_, offer_.size);
}

void Upgrader::on_download_finished()
{
    // The reply is captured first because on_data() may fail this address and start the next one,
    // putting a different reply in reply_.
    QNetworkReply *reply = reply_;
    on_data(); // whatever arrived with the end
    if (!reply || reply_ != reply)
        return; // it failed there, and the next address may be on its way
    if (reply->error() != QNetworkReply::NoError) {
        address_failed(QStringLiteral("the download stopped (%1)").arg(reply->errorString()));
        return;
    }
    // Catches a body shorter than the signed size, such as a connection that closed early without
    // an error.
    if (received_ != offer_.size) {
        address_failed(QStringLiteral("the download ended after %1 of %2 bytes").arg(received_).arg(offer_.size));
        return;
    }
    // toHex() yields lower-case digits, matching the lower-case form parse_statement() requires of
    // sha256.
    if (hash_.result().toHex() != offer_.sha256) {
        address_failed(QStringLiteral("the downloaded file is damaged: its SHA-256 digest differs from the signed one"));
        return;
    }
    // Buffered bytes are flushed to the descriptor and synced to disk before the file can take the
    // program's name.
    if (!part_->flush() || !sync_file(part_->handle())) {
        fail(QStringLiteral("cannot write %1 (%2)").arg(part_->fileName(), part_->errorString()));
        return;
    }
    // reply_ is cleared before install() so busy() is false when replaced() or failed() is
    // emitted.
    reply_.clear();
    reply->deleteLater();
    install();
}

std::unique_ptr<QTemporaryFile> Upgrader::stage_beside_program(QString *error)
{
    // Comparing the device of the open download with that of the program's folder tells whether a
    // rename can move the file. If either stat fails, the copy path is taken.
    struct stat download {}, program {};
    const QString folder = QFileInfo(program_file_).absolutePath();
    if (::fstat(part_->handle(), &download) == 0 && ::stat(QFile::encodeName(folder).constData(), &program) == 0 &&
        download.st_dev == program.st_dev)
        return std::move(part_);
    // A rename cannot cross file systems, so the checked bytes are copied
    // beside the program first, and the copy is checked again: what takes
    // the program's name is exactly what was signed.
    auto staged = std::make_unique<QTemporaryFile>(staged_file_pattern());
    if (!staged->open() || !part_->seek(0)) {
        *error = QStringLiteral("cannot write a file beside %1 (%2)").arg(program_file_, staged->errorString());
        return nullptr;
    }
    QCryptographicHash copied(QCryptographicHash::Sha256);
    // The copy is read back from the verified download in blocks and hashed again as it is
    // written.
    while (!part_->atEnd()) {
        const QByteArray block = part_->read(kDownloadBuffer);
        // An empty block before atEnd() means the read failed.
        if (block.isEmpty() || staged->write(block) != block.size()) {
            *error = QStringLiteral("cannot copy the download beside %1 (%2)").arg(program_file_, staged->errorString());
            return nullptr;
        }
        copied.addData(block);
    }
    if (copied.result().toHex() != offer_.sha256 || !staged->flush() || !sync_file(staged->handle())) {
        *error = QStringLiteral("the copy beside %1 does not match the signed digest").arg(program_file_);
        return nullptr;
    }
    part_.reset(); // the download in the data folder goes
    return staged;
}

void Upgrader::install()
{
    QString error;
    std::unique_ptr<QTemporaryFile> ready = stage_beside_program(&error);
    if (!ready) {
        fail(error);
        return;
    }
    // The new file keeps the old program's permission bits and gains owner read and execute.
    ready->setPermissions(QFile::permissions(program_file_) | QFile::ExeOwner | QFile::ReadOwner);
    // The old program stays as the backup; the new one takes its name in
    // one rename, so the program file is always whole, old or new.
    const QString backup = backup_file();
    // QFile::copy() does not overwrite, so an earlier backup is removed first. Copying rather than
    // renaming keeps the program file in place until the new one replaces it.
    QFile::remove(backup);
    if (!QFile::copy(program_file_, backup)) {
        fail(QStringLiteral("cannot keep the old program as %1").arg(backup));
        return;
    }
    // rename() replaces the target in one step on the same file system, which
    // stage_beside_program() made sure of.
    if (std::rename(QFile::encodeName(ready->fileName()).constData(), QFile::encodeName(program_file_).constData()) !=
        0) {
        fail(QStringLiteral("cannot put the new program in place of %1").arg(program_file_));
        return;
    }
    // After the rename the temporary name no longer exists. Auto-removal is turned off so
    // destroying the object does not try to delete by that name.
    ready->setAutoRemove(false);
    ready.reset();
    sync_folder(QFileInfo(program_file_).absolutePath());
    Q_EMIT replaced();
}

// Example with three addresses: failures at index 0 and 1 restart the download at 1 and 2. A
// failure at 2 raises the index to 3, which is not below 3, so the download fails with the note
// about the last of 3 addresses.
void Upgrader::address_failed(const QString &reason)
{
    drop_reply();
    if (++url_index_ < offer_.urls.size()) {
        part_.reset();
        start_download();
        return;
    }
    fail(offer_.urls.size() > 1 ? reason + QStringLiteral(" (the last of %1 addresses tried)").arg(offer_.urls.size())
                                : reason);
}

// Every download failure ends here, directly or through address_failed() after the last address;
// none of these paths touches the program file.
void Upgrader::fail(const QString &reason)
{
    drop_reply();
    part_.reset(); // removes the partial file
    Q_EMIT failed(reason);
}

} // namespace dk
