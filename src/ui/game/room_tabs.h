#pragma once

#include <QSize>
#include <QTabWidget>

namespace dk {

// The lobby's tabs of rooms. A label of a page that changes its text asks
// every layout above it to look again, up to the tab widget, which then lays
// itself out and repaints itself whole, with every view of the page shown:
// at a full house that was each broadcast's biggest paint. These tabs lay
// themselves out again only when their bar or their pages ask for another
// size; a move within a page repaints what moved.
class RoomTabs final : public QTabWidget {
public:
    explicit RoomTabs(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    struct Hints {
        QSize bar, bar_min, pages, pages_min;
        bool operator==(const Hints &) const = default;
    };
    Hints hints() const;

    Hints laid_out_;
    bool ever_laid_out_ = false;
};

} // namespace dk
