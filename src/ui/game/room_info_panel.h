#pragma once

#include "core/game/player_place.h"
#include "ui/game/place_view.h"

#include <QFrame>
#include <QString>

#include <array>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace dk {

class AvatarCache;
class PictureCache;
struct RoomRecord;

// A room's game-information panel (pnl_game_info_rX): the room's name and
// the notebook with the ticket sales, the three Keepers, the Dasher and the
// no-game page. Built once per room, once per room for the All Rooms tab and
// once for the table, with the control names of each place.
class RoomInfoPanel : public QFrame {
    Q_OBJECT
public:
    enum class Variant {
        Room,  // "lbl_tickets_r25"
        Twin,  // the All Rooms copy: "lbl_tickets_r25_"
        Table, // the joined room at the table: "lbl_tickets_r"
        // A finished game of the games history: the Twin's names, the
        // Keepers, Dasher and no-game pages only, round pictures.
        History,
    };

    RoomInfoPanel(int room, Variant variant, QWidget *parent = nullptr);

    // A control name of this copy; the pattern holds "%1" for the room code.
    QString control_name(const QString &pattern) const;

    int room() const { return room_; }
    // The table's copy follows whichever room is joined.
    void set_room(int room);

    void set_page(const QString &page);
    QString page() const;
    void render_tickets(const RoomRecord &r);
    void render_leaders(const RoomRecord &r, const AvatarCache &avatars, PictureCache &pictures);
    void render_last_join(const LeaderSlot &place, const AvatarCache &avatars, PictureCache &pictures);
    // The next renders show every place anew (a picture file was written).
    void forget_places();

    QVBoxLayout *column() const { return column_; }

    QLabel *lbl_room_name = nullptr;
    QStackedWidget *ntbk_game_info = nullptr;
    QLabel *lbl_tickets = nullptr;
    // keeper 1..3, dasher, winners, system, referrals: text and amount
    std::array<QLabel *, 7> ticket_texts{};
    std::array<QLabel *, 7> ticket_amounts{};
    PlaceView last_join;
    std::array<PlaceView, 3> keepers;
    PlaceView dasher;

private:
    QLabel *make_label(const QString &pattern, const QString &text, QWidget *parent);
    AvatarImage *make_image(const QString &pattern, QWidget *parent, int size);
    QWidget *build_ticket_page();
    QWidget *build_keepers_page();
    QWidget *build_dasher_page();
    QWidget *build_no_game_page();
    PlaceView build_place(QWidget *page, const QString &tag, int picture_size, bool with_winnings, QVBoxLayout *into);

    int room_;
    Variant variant_;
    QVBoxLayout *column_ = nullptr;
    // What the ticket page and the prize labels show, so that a refresh
    // that changes nothing writes nothing: every broadcast refreshes them.
    struct Shown {
        int tickets = -1;
        std::array<int, 6> split{};
        std::array<double, 4> amounts{}; // keeper 1..3, winners pool
        std::array<double, 2> shares{};  // system, referrals
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> tickets_shown_;
    std::optional<std::array<double, 4>> prizes_shown_;
};

} // namespace dk
