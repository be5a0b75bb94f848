#include "core/upgrade/upgrader.h"

#include "core/session/local_files.h"

#include <QFileInfo>
#include <QNetworkReply>

#include <cstdio>

namespace dk {

Upgrader::Upgrader(QString program_file, int own_version, QObject *parent)
    : QObject(parent)
    , program_file_(std::move(program_file))
    , own_version_(own_version)
{}

Upgrader::~Upgrader()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    if (part_.isOpen())
        part_.remove();
}

QNetworkReply *Upgrader::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout_ms_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!net_)
        net_ = std::make_unique<QNetworkAccessManager>();
    reply_ = net_->get(request);
    return reply_;
}

void Upgrader::check(const QUrl &version_url)
{
    if (busy())
        return;
    connect(get(version_url), &QNetworkReply::finished, this, &Upgrader::on_version_received);
}

void Upgrader::on_version_received()
{
    QNetworkReply *reply = reply_;
    reply->deleteLater();
    reply_.clear();
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT failed(QStringLiteral("no version information from %1 (%2)")
                          .arg(reply->url().toDisplayString(), reply->errorString()));
        return;
    }
    const auto info = parse_version_info(reply->readAll(), reply->url());
    if (!info) {
        Q_EMIT failed(
            QStringLiteral("the version information at %1 is not readable").arg(reply->url().toDisplayString()));
        return;
    }
    if (info->version > own_version_)
        Q_EMIT offered(*info);
    else
        Q_EMIT up_to_date(info->version);
}

bool Upgrader::can_replace() const
{
    const QFileInfo program(program_file_);
    return program.isFile() && writable_folder(program.absolutePath());
}

void Upgrader::download(const VersionInfo &offer)
{
    if (busy())
        return;
    if (!can_replace()) {
        Q_EMIT failed(QStringLiteral("the program's folder cannot be written"));
        return;
    }
    offer_ = offer;
    received_ = 0;
    hash_.reset();
    part_.setFileName(partial_file());
    if (!part_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Q_EMIT failed(QStringLiteral("cannot write %1 (%2)").arg(part_.fileName(), part_.errorString()));
        return;
    }
    QNetworkReply *reply = get(offer.url);
    connect(reply, &QNetworkReply::readyRead, this, &Upgrader::on_data);
    connect(reply, &QNetworkReply::finished, this, &Upgrader::on_download_finished);
}

void Upgrader::cancel()
{
    if (busy())
        fail(QStringLiteral("canceled"));
}

void Upgrader::on_data()
{
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty())
        return;
    received_ += chunk.size();
    if (received_ > offer_.size) {
        fail(QStringLiteral("the download is larger than the announced %1 bytes").arg(offer_.size));
        return;
    }
    if (part_.write(chunk) != chunk.size()) {
        fail(QStringLiteral("cannot write %1 (%2)").arg(part_.fileName(), part_.errorString()));
        return;
    }
    hash_.addData(chunk);
    Q_EMIT progress(received_, offer_.size);
}

void Upgrader::on_download_finished()
{
    if (!reply_)
        return;
    on_data(); // whatever arrived with the end
    if (!reply_)
        return;
    QNetworkReply *reply = reply_;
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("the download stopped (%1)").arg(reply->errorString()));
        return;
    }
    if (received_ != offer_.size) {
        fail(QStringLiteral("the download ended after %1 of %2 bytes").arg(received_).arg(offer_.size));
        return;
    }
    if (hash_.result().toHex() != offer_.sha256) {
        fail(QStringLiteral("the downloaded file is damaged: its SHA-256 digest differs"));
        return;
    }
    if (!part_.flush()) {
        fail(QStringLiteral("cannot write %1 (%2)").arg(part_.fileName(), part_.errorString()));
        return;
    }
    reply->deleteLater();
    reply_.clear();
    install();
}

void Upgrader::install()
{
    part_.close();
    part_.setPermissions(QFile::permissions(program_file_) | QFile::ExeOwner | QFile::ReadOwner);
    // The old program stays as the backup; the new one takes its name in
    // one rename, so the program file is always whole, old or new.
    const QString backup = backup_file();
    QFile::remove(backup);
    if (!QFile::copy(program_file_, backup)) {
        part_.remove();
        Q_EMIT failed(QStringLiteral("cannot keep the old program as %1").arg(backup));
        return;
    }
    if (std::rename(QFile::encodeName(part_.fileName()).constData(), QFile::encodeName(program_file_).constData()) !=
        0) {
        part_.remove();
        Q_EMIT failed(QStringLiteral("cannot put the new program in place of %1").arg(program_file_));
        return;
    }
    Q_EMIT replaced();
}

void Upgrader::fail(const QString &reason)
{
    if (QNetworkReply *reply = reply_) {
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    part_.remove();
    Q_EMIT failed(reason);
}

} // namespace dk
