/*
 * Builds one room's information panel: a room-name header over a stack of pages for ticket sales,
 * Keepers mode, Dasher mode and no game. The four variants differ in control names, picture shape,
 * width and which pages exist. The builders fill the label arrays and PlaceView records that the
 * render methods later update from a RoomRecord. render_tickets and render_leaders compare their
 * figures with the last ones shown and skip relabelling when nothing changed. set_room clears
 * those remembered figures when the room changes, so the next render writes the new money word.
 */
#include "ui/game/room_info_panel.h"

#include "core/account/avatar_cache.h"
#include "core/game/game_state.h"
#include "core/game/game_texts.h"
#include "core/net/wire_values.h"
#include "ui/widgets/avatar_image.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk {

namespace {

// Row order of the ticket grid: indexes 0 to 3 are the three keepers and the Dasher, which the
// Table variant keeps, and render_tickets fills its texts and amounts in this same order.
const std::array<QString, 7> kTicketNames = {
    QStringLiteral("keeper1"), QStringLiteral("keeper2"), QStringLiteral("keeper3"), QStringLiteral("dasher"),
    QStringLiteral("winners"), QStringLiteral("system"),  QStringLiteral("referrals")};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

RoomInfoPanel::RoomInfoPanel(int room, Variant variant, QWidget *parent)
    : QFrame(parent)
    , room_(room)
    , variant_(variant)
{
    // Every control name goes through control_name, so one room's panel in different variants gets
    // different names.
    setObjectName(control_name(QStringLiteral("pnl_game_info_%1")));
    setFrameShape(QFrame::StyledPanel);
    // The history has room for a whole "name - balance" beside the pictures.
    setFixedWidth(variant == Variant::History ? 200 : 176);
    // The All Rooms copy keeps its place in the row.
    setProperty("tag", room_info(room).all_rooms_left);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(3, 3, 3, 3);
    column_->setSpacing(2);
    lbl_room_name = make_label(QStringLiteral("lbl_room_name_%1"), room_info(room).name.toString(), this);
    lbl_room_name->setAlignment(Qt::AlignCenter);
    lbl_room_name->setAutoFillBackground(true);
    QPalette p = lbl_room_name->palette();
    p.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    p.setColor(QPalette::WindowText, Qt::white);
    lbl_room_name->setPalette(p);
    QFont f = lbl_room_name->font();
    f.setBold(true);
    lbl_room_name->setFont(f);
    column_->addWidget(lbl_room_name);

    ntbk_game_info = new QStackedWidget(this);
    ntbk_game_info->setObjectName(control_name(QStringLiteral("ntbk_game_info_%1")));
    // The History variant has no ticket page, so its stack holds three pages instead of four;
    // set_page and page work by object name, so callers need no index.
    if (variant_ != Variant::History)
        ntbk_game_info->addWidget(build_ticket_page());
    ntbk_game_info->addWidget(build_keepers_page());
    ntbk_game_info->addWidget(build_dasher_page());
    ntbk_game_info->addWidget(build_no_game_page());
    column_->addWidget(ntbk_game_info, 1);
}

// Fills the %1 of a name pattern. Room uses the room code; Twin and History add a trailing
// underscore; Table uses "r" for any room. With a room code of "2", "lbl_tickets_%1" becomes
// "lbl_tickets_2" for Room, "lbl_tickets_2_" for Twin and "lbl_tickets_r" for Table.
QString RoomInfoPanel::control_name(const QString &pattern) const
{
    switch (variant_) {
    case Variant::Room: return pattern.arg(room_info(room_).code);
    case Variant::Twin:
    case Variant::History: return pattern.arg(room_info(room_).code) + u'_';
    case Variant::Table: return pattern.arg(QStringLiteral("r"));
    }
    // Reached only for a value outside the four variants; the pattern keeps its %1.
    return pattern;
}

QLabel *RoomInfoPanel::make_label(const QString &pattern, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(control_name(pattern));
    return l;
}

AvatarImage *RoomInfoPanel::make_image(const QString &pattern, QWidget *parent, int size)
{
    auto *img = new AvatarImage(control_name(pattern), parent,
                                variant_ == Variant::History ? AvatarShape::Form::Circle : AvatarShape::Form::Rectangle);
    img->setFixedSize(size, size);
    return img;
}

PlaceView RoomInfoPanel::build_place(QWidget *page, const QString &tag, int picture_size, bool with_winnings,
                                     QVBoxLayout *into)
{
    PlaceView v;
    if (with_winnings) {
        // The two-argument arg puts the tag in %2 and writes %1 back for control_name: tag "kp1"
        // gives "lbl_winnings_kp1_%1", then "lbl_winnings_kp1_2" for Room in room code "2".
        v.winnings = make_label(QStringLiteral("lbl_winnings_%2_%1").arg(QStringLiteral("%1"), tag), QString(), page);
        QFont f = v.winnings->font();
        f.setBold(true);
        v.winnings->setFont(f);
        into->addWidget(v.winnings);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    // The last join's controls use their own names, with no tag in the middle.
    if (tag == u"last_join") {
        v.player_avatar = make_image(QStringLiteral("img_last_join_player_avatar_%1"), page, picture_size);
        v.lover_avatar = make_image(QStringLiteral("img_last_join_lover_avatar_%1"), page, picture_size);
        v.balance = make_label(QStringLiteral("lbl_last_join_player_balance_%1"), QStringLiteral("-"), page);
        v.lover = make_label(QStringLiteral("lbl_last_join_lover_%1"), QStringLiteral("-"), page);
    } else {
        v.player_avatar = make_image(QStringLiteral("img_player_avatar_%2_%1").arg(QStringLiteral("%1"), tag), page, picture_size);
        v.lover_avatar = make_image(QStringLiteral("img_lover_avatar_%2_%1").arg(QStringLiteral("%1"), tag), page, picture_size);
        v.balance = make_label(QStringLiteral("lbl_balance_%2_%1").arg(QStringLiteral("%1"), tag), QStringLiteral("-"), page);
        v.lover = make_label(QStringLiteral("lbl_lover_%2_%1").arg(QStringLiteral("%1"), tag), QStringLiteral("-"), page);
    }
    row->addWidget(v.player_avatar);
    row->addWidget(v.lover_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(v.balance);
    names->addWidget(v.lover);
    names->addStretch(1);
    row->addLayout(names, 1);
    into->addLayout(row);
    v.lover->setToolTip(QStringLiteral("Lover"));
    return v;
}

QWidget *RoomInfoPanel::build_ticket_page()
{
    auto *page = new QWidget(ntbk_game_info);
    page->setObjectName(kPageTicketSales);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto *tickets_row = new QHBoxLayout;
    tickets_row->addWidget(new QLabel(QStringLiteral("Tickets:"), page));
    lbl_tickets = make_label(QStringLiteral("lbl_tickets_%1"), QStringLiteral("0"), page);
    QFont f = lbl_tickets->font();
    f.setBold(true);
    lbl_tickets->setFont(f);
    tickets_row->addWidget(lbl_tickets, 1);
    layout->addLayout(tickets_row);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    for (std::size_t i = 0; i < kTicketNames.size(); ++i) {
        const QString n = kTicketNames[i];
        // With n "keeper1" the patterns become "lbl_keeper1_%1_txt" and "lbl_keeper1_%1" before
        // control_name fills in the room.
        ticket_texts[i] = make_label(QStringLiteral("lbl_%2_%1_txt").arg(QStringLiteral("%1"), n), QString(), page);
        ticket_amounts[i] = make_label(QStringLiteral("lbl_%2_%1").arg(QStringLiteral("%1"), n), QString(), page);
        ticket_amounts[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(ticket_texts[i], int(i), 0);
        grid->addWidget(ticket_amounts[i], int(i), 1);
        // The table shows the tickets, the Keepers and the Dasher only.
        if (variant_ == Variant::Table && i > 3) {
            ticket_texts[i]->hide();
            ticket_amounts[i]->hide();
        }
    }
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addWidget(heading(QStringLiteral("Last Join:"), page));
    // The last join has no prize label, so its winnings pointer stays null; render_leaders only
    // writes the keepers' and Dasher's.
    last_join = build_place(page, QStringLiteral("last_join"), 44, false, layout);
    layout->addStretch(1);
    return page;
}

QWidget *RoomInfoPanel::build_keepers_page()
{
    auto *page = new QWidget(ntbk_game_info);
    page->setObjectName(kPageKeepers);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(heading(QStringLiteral("Keepers Mode"), page));
    for (int k = 0; k < 3; ++k)
        keepers[std::size_t(k)] = build_place(page, QStringLiteral("kp%1").arg(k + 1), 36, true, layout);
    layout->addStretch(1);
    return page;
}

QWidget *RoomInfoPanel::build_dasher_page()
{
    auto *page = new QWidget(ntbk_game_info);
    page->setObjectName(kPageDasher);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading(QStringLiteral("Dasher Mode"), page));
    dasher = build_place(page, QStringLiteral("ds"), 56, true, layout);
    layout->addStretch(1);
    return page;
}

QWidget *RoomInfoPanel::build_no_game_page()
{
    auto *page = new QWidget(ntbk_game_info);
    page->setObjectName(kPageNoGame);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading(QStringLiteral("No Game"), page));
    // History shows only the heading; the other variants add the two lines of advice.
    if (variant_ == Variant::History) {
        layout->addStretch(1);
        return page;
    }
    for (const QString &text : {QStringLiteral("Insufficient players to start the game on current room"),
                                QStringLiteral(" Please select another Play Room")}) {
        auto *l = new QLabel(text, page);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    layout->addStretch(1);
    return page;
}

void RoomInfoPanel::set_room(int room)
{
    // Another room has other figures and another money word.
    if (room != room_) {
        // Clearing both remembered figures makes the next render rewrite every label, even when
        // the numbers match the old room's.
        tickets_shown_.reset();
        prizes_shown_.reset();
    }
    room_ = room;
    // Only the name label follows the new room. Control names keep the room they were built with,
    // because control_name runs only when a control is made.
    lbl_room_name->setText(room_info(room).name.toString());
}

// Looks a page up by object name; an unknown name leaves the current page.
void RoomInfoPanel::set_page(const QString &page)
{
    for (int i = 0; i < ntbk_game_info->count(); ++i) {
        if (ntbk_game_info->widget(i)->objectName() == page) {
            ntbk_game_info->setCurrentIndex(i);
            return;
        }
    }
}

QString RoomInfoPanel::page() const
{
    // The constructor always adds at least three pages, so the stack has a current widget here.
    return ntbk_game_info->currentWidget()->objectName();
}

void RoomInfoPanel::render_tickets(const RoomRecord &r)
{
    // Gathers every figure the ticket labels show; if they equal the last ones shown, no label is
    // touched.
    const Shown now{r.shown_tickets,
                    r.prize_split,
                    {r.keeper_prize[0], r.keeper_prize[1], r.keeper_prize[2], r.winners_pool},
                    {r.system_amount, r.referrals_amount}};
    if (tickets_shown_ == now)
        return;
    tickets_shown_ = now;
    // The money word is taken once per call, for the room set last.
    const QString word = u' ' + money_word(room_);
    lbl_tickets->setText(QString::number(r.shown_tickets));
    const std::array<QString, 7> texts = {
        QStringLiteral("Keeper 1: %1%").arg(r.prize_split[0]),
        QStringLiteral("Keeper 2: %1%").arg(r.prize_split[1]),
        QStringLiteral("Keeper 3: %1%").arg(r.prize_split[2]),
        QStringLiteral("Dasher: 100%"),
        QStringLiteral("Winners: %1%").arg(r.prize_split[3]),
        QStringLiteral("System: %1%").arg(r.prize_split[4]),
        // The Fun Room has always spelt it this way.
        (room_ == R0 ? QStringLiteral("Rererrals: %1%") : QStringLiteral("Referrals: %1%")).arg(r.prize_split[5]),
    };
    // The amounts line up with kTicketNames: the Dasher row (index 3) and the Winners row (index
    // 4) both show winners_pool.
    const std::array<double, 7> amounts = {r.keeper_prize[0], r.keeper_prize[1], r.keeper_prize[2], r.winners_pool,
                                           r.winners_pool,    r.system_amount,   r.referrals_amount};
    // In the Table variant rows 4 to 6 are hidden but are still written.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ticket_texts[i]->setText(texts[i]);
        ticket_amounts[i]->setText(shortest_decimal(amounts[i]) + word);
    }
}

void RoomInfoPanel::render_leaders(const RoomRecord &r, const AvatarCache &avatars, PictureCache &pictures)
{
    // Places render before the prize check, so a change of leader shows even when the prizes have
    // not moved.
    for (std::size_t k = 0; k < 3; ++k)
        keepers[k].render(r.leaders[k], avatars, pictures);
    // The Dasher page shows the first leader, the same slot as keeper 1.
    dasher.render(r.leaders[0], avatars, pictures);
    const std::array<double, 4> prizes = {r.keeper_prize[0], r.keeper_prize[1], r.keeper_prize[2], r.winners_pool};
    // Only the four prize amounts decide whether the prize labels are rewritten.
    if (prizes_shown_ == prizes)
        return;
    prizes_shown_ = prizes;
    const QString word = u' ' + money_word(room_);
    for (std::size_t k = 0; k < 3; ++k)
        keepers[k].winnings->setText(QStringLiteral("Keeper %1: ").arg(k + 1) + shortest_decimal(r.keeper_prize[k]) + word);
    // The Dasher's prize is the winners pool, the same amount as on its ticket row.
    dasher.winnings->setText(QStringLiteral("Dasher: ") + shortest_decimal(r.winners_pool) + word);
}

void RoomInfoPanel::forget_places()
{
    // Clears each place's remembered slot, so the next render looks up and shows its pictures
    // again.
    for (const PlaceView &v : keepers)
        v.forget();
    dasher.forget();
    last_join.forget();
}

void RoomInfoPanel::render_last_join(const LeaderSlot &place, const AvatarCache &avatars, PictureCache &pictures)
{
    last_join.render(place, avatars, pictures);
}

} // namespace dk
