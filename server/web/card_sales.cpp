/*
 * Guards the web sale of top-up cards. The constructor keeps only a SHA-256 digest of the operator
 * token, and authorised checks a Bearer header against it. take and wait_seconds share a sliding
 * one-minute window of sale times.
 */
#include "server/web/card_sales.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace dk::srv {
namespace {

constexpr qint64 kMinuteMs = 60'000;

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

CardSales::CardSales(const QByteArray &token, int per_minute)
    : token_digest_(token.isEmpty() ? QByteArray() : digest(token))
    , per_minute_(per_minute)
{}

bool CardSales::authorised(const QByteArray &authorization) const
{
    if (!open())
        return false;
    const QByteArray value = authorization.trimmed();
    const qsizetype blank = value.indexOf(' ');
    if (blank < 0 || value.left(blank).toLower() != "bearer")
        return false;
    // Digests of equal length compared without an early exit: the time
    // taken tells nothing about how much of the token was right.
    const QByteArray offered = digest(value.mid(blank + 1).trimmed());
    return sodium_memcmp(offered.constData(), token_digest_.constData(), size_t(token_digest_.size())) == 0;
}

bool CardSales::take(qint64 now_ms)
{
    // Sales a full minute old or older leave the window first, so the ceiling counts only the last
    // 60 000 ms.
    while (!sold_ms_.empty() && now_ms - sold_ms_.front() >= kMinuteMs)
        sold_ms_.pop_front();
    if (int(sold_ms_.size()) >= per_minute_)
        return false;
    sold_ms_.push_back(now_ms);
    return true;
}

int CardSales::wait_seconds(qint64 now_ms) const
{
    if (sold_ms_.empty())
        return 0;
    const qint64 left = kMinuteMs - (now_ms - sold_ms_.front());
    // Rounded up: 1500 ms left reads as 2 seconds.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

} // namespace dk::srv
