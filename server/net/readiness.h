#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QSocketNotifier;

namespace dk::srv {

// Which connections can be read or written, from one epoll set: the event
// loop watches a single descriptor however many players are connected, so a
// turn costs the connections that are ready rather than all of them (a poll
// over 5,000 sockets on every turn was most of a full house's work).
// Level-triggered, one interest pair per descriptor.
class Readiness : public QObject {
    Q_OBJECT
public:
    class Watcher {
    public:
        virtual void on_readable() = 0;
        virtual void on_writable() = 0;

    protected:
        ~Watcher() = default;
    };

    explicit Readiness(QObject *parent = nullptr);
    ~Readiness() override;

    // Watches a descriptor for reading; false when the system refuses.
    bool watch(int descriptor, Watcher *watcher);
    void set_interest(int descriptor, bool read, bool write);
    // Before the descriptor closes.
    void forget(int descriptor);
    // on_writable() once at the end of this turn of the loop, whatever else
    // the turn queues: one write per connection and turn.
    void write_soon(int descriptor);

private:
    void take_events();
    void write_pending();

    struct Entry {
        Watcher *watcher = nullptr;
        bool read = false;
        bool write = false;
        bool write_soon = false;
    };

    int epoll_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    QHash<int, Entry> entries_;
    QList<int> write_soon_;
    bool write_posted_ = false;
};

} // namespace dk::srv
