#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>

namespace dk {

// Routes each prepared incoming line to at most one handler by its command
// name (the text before the first "&"). Gated names pass only once the game
// data is loaded; unknown names, names differing only in letter case and lines
// without "&" are ignored without a word.
class Dispatcher {
public:
    using Handler = std::function<void(const QString &line)>;

    // Binds a handler to a catalogued name; binding an uncatalogued name is a
    // programming error. A catalogued name without a handler is recognised
    // and ignored.
    void on(QStringView name, Handler handler);

    // Returns true when a handler ran.
    bool dispatch_line(const QString &line);

    // The gate: set by the game load, never cleared while the program runs.
    bool game_data_loaded() const { return game_data_loaded_; }
    void set_game_data_loaded() { game_data_loaded_ = true; }

private:
    struct Entry {
        bool gated = false;
        Handler handler;
    };
    QHash<QString, Entry> handlers_;
    bool game_data_loaded_ = false;
};

} // namespace dk
