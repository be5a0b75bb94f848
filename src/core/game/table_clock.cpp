/*
 * Drives the table's clocks from the table model. Plain apply functions reword the game picture or
 * advance a Countdown, and TableClock owns six QTimers whose slots call them. Handlers only set
 * flags and count-downs in TableModel and emit table_changed, which runs sync to start or stop
 * each timer to match. A tick that ends its count-down therefore stops its own timer through its
 * own emission. Count-downs drop by a nominal 250 ms per tick, whatever real interval the settings
 * give the timer.
 */
#include "core/game/table_clock.h"

#include "core/game/game_state.h"
#include "core/game/game_texts.h"
#include "core/session/client_core.h"

#include <QTimer>

namespace dk {

QString round_name(int current_round, int rounds_per_game)
{
    return QStringLiteral("Round ") + QString::number(current_round) + QStringLiteral(" of ") +
           QString::number(rounds_per_game);
}

// Only a round past the last is extended: round 301 of 300 gives true, round 300 of 300 gives
// false.
bool is_extended_game(int current_round, int rounds_per_game)
{
    return rounds_per_game < current_round;
}

void set_semaphore(TableModel &t, Semaphore colour)
{
    t.semaphore = colour;
    if (colour == Semaphore::Off)
        t.semaphore_flashing = false;
}

namespace {

// The table's lines in a closed phase, for a joined room running or over.
void closed_phase_top_line(TableModel &t, int bets_state, int round_win_status, const QString &r, bool extended)
{
    set_semaphore(t, Semaphore::Red);
    const QString ending = extended ? QStringLiteral(" closed | Extended Game") : QStringLiteral(" closed");
    // The lamp turns red on every closed-phase tick. With confirmed bets (bets_state 1) but no win
    // status yet, the top line keeps its earlier text. Without confirmed bets it reads No More
    // Bets, and any yellow flash stops.
    if (bets_state == 1) {
        if (round_win_status == 1)
            t.round_info_top = QStringLiteral("You Win | ") + r + ending;
        else if (round_win_status == 2)
            t.round_info_top = QStringLiteral("You Lost | ") + r + ending;
    } else {
        t.round_info_top = QStringLiteral("No More Bets | ") + r + ending;
        t.semaphore_flashing = false;
    }
}

} // namespace

bool apply_round_tick(GameState &g, int bets_state)
{
    TableModel &t = g.table;
    // The tag falls by a nominal 250 even when the timer's real interval is scaled, so the shown
    // seconds follow the game's count rather than wall time.
    t.round.tag_ms -= 250;
    const int s = seconds_shown(t.round.tag_ms);
    const QString seconds = QString::number(s);
    const QString r = round_name(g.current_round, g.rounds_per_game);
    const bool extended = is_extended_game(g.current_round, g.rounds_per_game);

    // The lobby and the dashboard.
    if (g.round_phase == 1) {
        g.round_label_colour = RoundLabelColour::Lime;
        g.headline = (extended ? QStringLiteral("Extended Game | Place Your Bets | ") : QStringLiteral("Place Your Bets | ")) +
                     r + QStringLiteral(" opened | Bets Closing in ") + seconds + QStringLiteral(" seconds");
        g.dashboard.round_info = r + QStringLiteral(" opened");
    } else if (g.round_phase == 2) {
        g.round_label_colour = RoundLabelColour::Red;
        const QString prefix = extended ? QStringLiteral("Extended Game | No More Bets | ") : QStringLiteral("No More Bets | ");
        // In the closed phase the headline names the next round only while some room runs.
        // Otherwise it announces the game end once every room is over, and in neither case it
        // keeps its last text.
        if (g.any_room_in(u"1")) {
            g.headline = prefix + r + QStringLiteral(" closed | Next Round start in ") + seconds + QStringLiteral(" seconds");
            g.dashboard.round_info = r + QStringLiteral(" closed");
        } else if (g.every_room_over()) {
            g.headline = prefix + r + QStringLiteral(" closed | This Was The Last Round | THE GAME END in ") + seconds +
                         QStringLiteral(" seconds");
        }
    }
    g.round_label_text = QString::number(g.current_round);
    // The timer text blanks only at exactly 0, so a tag that steps past zero to a negative value
    // still shows its seconds.
    g.round_timer_text = t.round.tag_ms != 0 ? seconds : QString();
    g.dashboard.round_timer = g.round_timer_text;

    // The table, for a joined room that runs or has just ended.
    const RoomRecord *joined = g.joined_record();
    if (joined && joined->room_state == u"1" && g.round_phase == 1) {
        t.round_info_bottom = QStringLiteral("Bets Closing in ") + seconds + QStringLiteral(" seconds");
        const QString ending = extended ? QStringLiteral(" opened | Extended Game") : QStringLiteral(" opened");
        if (bets_state == 1) {
            t.round_info_top = QStringLiteral("Bets Accepted | ") + r + ending;
            // Once bets are confirmed, a running yellow flash stops and the lamp returns to green;
            // the next sync then stops the flash timer.
            if (t.semaphore_flashing) {
                t.semaphore_flashing = false;
                t.semaphore = Semaphore::Green;
            }
        } else {
            t.round_info_top = QStringLiteral("Place Your Bets | ") + r + ending;
            // With a tag of 5250 the lamp is green; the next tick leaves 5000 and starts the
            // yellow flash. Later ticks skip this branch because the flash is on, so the flash
            // timer alone drives the lamp.
            if (t.round.tag_ms > 5000) {
                t.semaphore = Semaphore::Green;
            } else if (!t.semaphore_flashing) {
                t.semaphore = Semaphore::Yellow;
                t.semaphore_flashing = true;
            }
        }
    } else if (joined && joined->room_state == u"1" && g.round_phase == 2) {
        closed_phase_top_line(t, bets_state, g.round_win_status, r, extended);
        t.round_info_bottom = QStringLiteral("Next Round start in ") + seconds + QStringLiteral(" seconds");
    } else if (joined && joined->room_state == u"2" && g.round_phase == 2) {
        closed_phase_top_line(t, bets_state, g.round_win_status, r, extended);
        t.round_info_bottom = QStringLiteral("This was The Last Round | The Game End in ") + seconds + QStringLiteral(" seconds");
    }

    // Stopping here, before round_tick emits table_changed, lets sync stop the round timer in that
    // same emission.
    if (t.round.tag_ms < 1) {
        t.round.stop();
        return true;
    }
    return false;
}

bool apply_countdown_tick(Countdown &c)
{
    c.tag_ms -= 250;
    if (c.tag_ms < 1) {
        c.stop();
        return true;
    }
    return false;
}

void apply_semaphore_flash(TableModel &t)
{
    // The flash alternates Yellow with Off. A lamp of any other colour is left as it is.
    if (t.semaphore == Semaphore::Off)
        t.semaphore = Semaphore::Yellow;
    else if (t.semaphore == Semaphore::Yellow)
        t.semaphore = Semaphore::Off;
}

void apply_win_flash(TableModel &t)
{
    t.win_labels_black = !t.win_labels_black;
}

TableClock::TableClock(ClientCore &core, QObject *parent)
    : QObject(parent)
    , core_(core)
{
    round_timer = make_timer("round_timer", 250, &TableClock::round_tick);
    before_game_timer = make_timer("before_game_timer", 250, &TableClock::before_game_tick);
    auto_close_timer = make_timer("auto_close_roulette_table_timer", 250, &TableClock::auto_close_tick);
    semaphore_flash_timer = make_timer("semaphore_flash_timer", 500, &TableClock::semaphore_flash_tick);
    last_landed_number_flash_timer = make_timer("last_landed_number_flash_timer", 500, &TableClock::landed_flash_tick);
    you_win_flash_timer = make_timer("you_win_flash_timer", 500, &TableClock::win_flash_tick);
    connect(&core_.game, &GameState::table_changed, this, &TableClock::sync);
}

QTimer *TableClock::make_timer(const char *name, int nominal_ms, void (TableClock::*tick)())
{
    auto *t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(core_.settings.interval(nominal_ms));
    connect(t, &QTimer::timeout, this, tick);
    return t;
}

void TableClock::sync()
{
    const TableModel &m = core_.game.table;
    // start() on an active QTimer restarts it, so the lambda only starts an idle timer and only
    // stops an active one. Otherwise every table_changed would push the next tick further away.
    auto follow = [](QTimer *t, bool on) {
        if (on && !t->isActive())
            t->start();
        else if (!on && t->isActive())
            t->stop();
    };
    follow(round_timer, m.round.running);
    follow(before_game_timer, m.before_game.running);
    follow(auto_close_timer, m.auto_close.running);
    follow(semaphore_flash_timer, m.semaphore_flashing);
    follow(last_landed_number_flash_timer, m.landed_flashing);
    follow(you_win_flash_timer, m.win_flashing);
}

void TableClock::emit_table()
{
    Q_EMIT core_.game.table_changed();
}

void TableClock::round_tick()
{
    // Each tick does nothing once the model has switched its clock off, as when a slot is called
    // directly or a timeout comes before sync stops the timer.
    if (!core_.game.table.round.running)
        return;
    apply_round_tick(core_.game, core_.bets.bets_state);
    // The tick rewrote the headline, round labels and dashboard line, so the lobby and dashboard
    // are notified as well as the table.
    Q_EMIT core_.game.lobby_changed();
    Q_EMIT core_.game.dashboard_changed();
    emit_table();
}

void TableClock::before_game_tick()
{
    if (!core_.game.table.before_game.running)
        return;
    apply_countdown_tick(core_.game.table.before_game);
    emit_table();
}

void TableClock::auto_close_tick()
{
    if (!core_.game.table.auto_close.running)
        return;
    const bool ended = apply_countdown_tick(core_.game.table.auto_close);
    // The table is emitted before the expiry signal, so sync stops the timer and the window sees
    // the final count before it closes.
    emit_table();
    if (ended)
        Q_EMIT auto_close_expired();
}

void TableClock::semaphore_flash_tick()
{
    if (!core_.game.table.semaphore_flashing)
        return;
    apply_semaphore_flash(core_.game.table);
    emit_table();
}

void TableClock::landed_flash_tick()
{
    if (!core_.game.table.landed_flashing)
        return;
    // The landed flash keeps no state in the model: only listeners of the signal toggle the frame,
    // and no table_changed is emitted.
    Q_EMIT landed_frame_toggled();
}

void TableClock::win_flash_tick()
{
    if (!core_.game.table.win_flashing)
        return;
    apply_win_flash(core_.game.table);
    emit_table();
}

} // namespace dk
