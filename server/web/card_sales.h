#pragma once

#include <QByteArray>

#include <deque>

namespace dk::srv {

// Top-up cards sold over the web: a card is money, so only the operator's
// own scripts may have one made, by showing the operator's token, and even
// they only so many a minute (a leaked token then costs little before the
// operator notices). Without a token, selling over the web is off.
class CardSales {
public:
    CardSales() = default;
    CardSales(const QByteArray &token, int per_minute);

    bool open() const { return !token_digest_.isEmpty(); }
    // The request's "Authorization" value, "Bearer TOKEN". Compared in
    // constant time, whatever its length.
    bool authorised(const QByteArray &authorization) const;
    // Counts one card against the minute's ceiling; false when it is spent.
    // now_ms: any steady clock.
    bool take(qint64 now_ms);
    // Whole seconds until the next card fits under the ceiling.
    int wait_seconds(qint64 now_ms) const;

private:
    QByteArray token_digest_;
    int per_minute_ = 0;
    std::deque<qint64> sold_ms_; // this minute's cards
};

} // namespace dk::srv
