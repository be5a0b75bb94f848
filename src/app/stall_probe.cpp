/*
 * Drives a real client through its own windows until it is seated, then measures how long the
 * event loop goes without turning. The constructor reads the private settings file and, only when
 * it passes, starts a 200 ms step timer. Each step fills in and clicks whichever referral,
 * account, login or confirmation window is shown, or else brings the room's tab forward and joins.
 * The game_joined signal calls seated(), which waits for the table's first paint before
 * start_measuring() runs a 1 ms tick that records each gap, its thread CPU time and the server
 * lines handled in it. after_game calls finish(), which prints the report and exits with 0, while
 * fail() exits with 3; done_ lets only the first of them act.
 */
#include "app/stall_probe.h"

#include "app/client.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/net/info_window.h"
#include "ui/table/roulette_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk {

namespace {

// Reads the given POSIX clock as one count of nanoseconds, with seconds scaled in 64 bits: 2 s and
// 5 ns give 2000000005.
qint64 cpu_ns(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// CPU time of all threads of the process, used for the report's CPU percentage.
qint64 process_cpu_ns()
{
    return cpu_ns(CLOCK_PROCESS_CPUTIME_ID);
}

// The probe's timer runs on the window thread: its CPU time is the client's
// own work, apart from the time the system gave other programs.
qint64 window_thread_cpu_ns()
{
    return cpu_ns(CLOCK_THREAD_CPUTIME_ID);
}

// Nanoseconds as milliseconds with one decimal: 1234567 ns gives "1.2".
QString ms(qint64 ns)
{
    return QString::number(double(ns) / 1e6, 'f', 1);
}

} // namespace

// Each report line goes to stdout, flushed at once so it is out even if the process exits next,
// and to the reported signal.
void StallProbe::say(const QString &line)
{
    std::printf("client: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
    Q_EMIT reported(line);
}

StallProbe::StallProbe(Client &client, QObject *parent)
    : QObject(parent)
    , client_(client)
{
    // With DK_LOAD_PROBE unset or empty the probe stays inert: no timers and no connections, and
    // enabled_ stays false.
    const QString path = qEnvironmentVariable("DK_LOAD_PROBE");
    if (path.isEmpty())
        return;
    QString why;
    // A settings file that fails its checks is reported on stderr and also leaves the probe off.
    if (!read_settings(path, &why)) {
        std::fprintf(stderr, "dk-roulette: the load probe stays off: %s\n", qPrintable(why));
        return;
    }
    enabled_ = true;
    room_ = settings_.value(QStringLiteral("room"), QStringLiteral("r5"));
    // A missing seat_seconds gives 300 s; a value below 10, or one that is not a number (toInt
    // gives 0), is raised to 10 s, so seat_seconds=5 gives 10000 ms.
    seat_deadline_ms_ = 1000 * qMax(10, settings_.value(QStringLiteral("seat_seconds"), QStringLiteral("300")).toInt());
    since_start_.start();

    // The step timer drives the windows until seated; the tick timer is only configured here and
    // is started by start_measuring().
    step_timer_.setInterval(200);
    connect(&step_timer_, &QTimer::timeout, this, &StallProbe::step);
    step_timer_.start();
    // A precise timer keeps the 1 ms interval from being coarsened, so a gap reflects how long the
    // loop was held rather than timer slack.
    tick_timer_.setTimerType(Qt::PreciseTimer);
    tick_timer_.setInterval(1);
    connect(&tick_timer_, &QTimer::timeout, this, &StallProbe::tick);

    // after_game ends the measure only if it began, so a game that ends before the table starts
    // measuring is ignored.
    GameState &g = client_.core().game;
    connect(&g, &GameState::game_joined, this, &StallProbe::seated);
    connect(&g, &GameState::after_game, this, [this] {
        if (measuring_)
            finish();
    });
}

bool StallProbe::read_settings(const QString &path, QString *why)
{
    // The file holds a password: it must be this user's alone. What is
    // checked is the file opened (never through a link), so it cannot be
    // swapped between the check and the reading.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes a symbolic link fail here too, so a link is reported as unreadable.
    if (fd < 0) {
        *why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    struct stat st {};
    QByteArray text;
    // The owner is compared with the real uid, and any group or other permission bit rejects the
    // file.
    const bool private_file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                              (st.st_mode & 077) == 0;
    // A file over 4096 bytes is not read: text stays empty, so the required-key check below fails
    // for it.
    if (private_file && st.st_size <= 4096) {
        text.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        // read() may return fewer bytes than asked, so it loops; an error or early end stops it
        // and truncate keeps only what arrived.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, std::size_t(text.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    if (!private_file) {
        *why = QStringLiteral("%1 must be a file of this user with mode 0600").arg(path);
        return false;
    }
    // The whole line is trimmed, not the key or the value on their own, so "name = x" gives the
    // key "name " and the value " x". Lines without '=' or starting with it are skipped, and a
    // repeated key keeps its last value.
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            settings_.insert(line.left(eq), line.mid(eq + 1));
    }
    // referral, name and password must be present and non-empty; email and room may be left out.
    for (const char *key : {"referral", "name", "password"}) {
        if (settings_.value(QString::fromLatin1(key)).isEmpty()) {
            *why = QStringLiteral("%1 has no %2=").arg(path, QString::fromLatin1(key));
            return false;
        }
    }
    return true;
}

// Windows are matched by object name, and the first visible one with that name is returned.
QWidget *StallProbe::shown(const QString &window) const
{
    for (QWidget *w : client_.all_windows()) {
        if (w->objectName() == window && w->isVisible())
            return w;
    }
    return nullptr;
}

template <typename T>
T *StallProbe::control(QWidget *window, const QString &name) const
{
    // A null window gives null, so lookups can be chained without checking the window first.
    return window ? window->findChild<T *>(name) : nullptr;
}

void StallProbe::click_once(QWidget *window, const QString &button)
{
    auto *b = control<QAbstractButton>(window, button);
    // A hidden or disabled button is skipped without marking the window, so a later step tries it
    // again.
    if (!b || !b->isVisible() || !b->isEnabled() || clicked_.value(window))
        return;
    clicked_.insert(window, true);
    b->click();
}

void StallProbe::step()
{
    // fail() leaves the step timer running, so this guard is what ends the window driving after a
    // failure.
    if (seated_ || done_)
        return;
    // With the default 300 s, the first step after 300000 ms from construction fails the probe.
    if (since_start_.elapsed() > seat_deadline_ms_) {
        fail(QStringLiteral("never reached the table: not seated within %1 s").arg(seat_deadline_ms_ / 1000));
        return;
    }
    // A window that went away may be clicked again when it comes back.
    for (auto it = clicked_.begin(); it != clicked_.end();) {
        if (!it.key()->isVisible())
            it = clicked_.erase(it);
        else
            ++it;
    }
    answer_dialogs();

    // Only one window is handled per step, in this order: referral, account, login, confirmation,
    // then the room.
    if (QWidget *referral = shown(QStringLiteral("Tf_referral"))) {
        if (auto *code = control<QLineEdit>(referral, QStringLiteral("e_referral_code")))
            code->setText(settings_.value(QStringLiteral("referral")));
        click_once(referral, QStringLiteral("btn_send"));
        return;
    }
    // A field is set only when enabled and different from the setting; a missing email setting
    // fills in an empty email.
    if (QWidget *account = shown(QStringLiteral("Tf_my_account")); account && !client_.core().session.logged_in) {
        const QString password = settings_.value(QStringLiteral("password"));
        const std::pair<const char *, QString> fields[] = {{"e_player_name", settings_.value(QStringLiteral("name"))},
                                                           {"e_password", password},
                                                           {"e_retype_password", password},
                                                           {"e_email", settings_.value(QStringLiteral("email"))}};
        for (const auto &[name, value] : fields) {
            if (auto *e = control<QLineEdit>(account, QString::fromLatin1(name)); e && e->isEnabled() && e->text() != value)
                e->setText(value);
        }
        click_once(account, QStringLiteral("btn_send"));
        return;
    }
    if (QWidget *login = shown(QStringLiteral("Tf_login"))) {
        if (auto *e = control<QLineEdit>(login, QStringLiteral("e_password")))
            e->setText(settings_.value(QStringLiteral("password")));
        click_once(login, QStringLiteral("btn_login"));
        return;
    }
    if (QWidget *confirmation = shown(QStringLiteral("Tf_game_entry_confirmation"))) {
        click_once(confirmation, QStringLiteral("btn_continue_with_the_game"));
        return;
    }
    ClientCore &core = client_.core();
    // Joining waits for the login and the loaded game data, and stops once a game has been joined.
    if (!core.session.logged_in || !core.dispatcher.game_data_loaded() || core.game.has_joined())
        return;
    // As a person would: the room's tab to the front, then its button.
    QWidget *main = shown(QStringLiteral("Tf_main"));
    auto *tabs = control<QTabWidget>(main, QStringLiteral("pgc_rooms"));
    QWidget *tab = control<QWidget>(main, QStringLiteral("ts_room_") + room_);
    // A missing main window makes both lookups null through control(), so main is dereferenced
    // only when both were found.
    if (!tabs || !tab || !main->isEnabled())
        return;
    // Bringing the tab forward takes one step and the click the next, so the button is pressed one
    // step interval after its tab was shown.
    if (tabs->currentWidget() != tab) {
        tabs->setCurrentWidget(tab);
        return;
    }
    auto *join = control<QAbstractButton>(tab, QStringLiteral("btn_join_game_") + room_);
    if (!join || !join->isVisible() || !join->isEnabled())
        return;
    join->click();
}

void StallProbe::answer_dialogs()
{
    // Message boxes and reports would wait for a person: read them out and
    // close them. A fatal report ends the client, and so the probe.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The default button closes a box the way Enter would; a box without one is accepted.
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
            std::fprintf(stderr, "dk-roulette: the load probe answers \"%s\"\n", qPrintable(box->text()));
            if (QAbstractButton *ok = box->defaultButton())
                ok->click();
            else
                box->accept();
        }
    }
    Tf_info *info = client_.windows().info;
    if (!info || !info->isVisible())
        return;
    const QString text = info->memo_box->toPlainText().simplified();
    // A fatal report or a terminated core fails the probe before its Ok is pressed.
    if (info->fatal() || client_.core().terminated()) {
        fail(QStringLiteral("the client reported: ") + text);
        return;
    }
    std::fprintf(stderr, "dk-roulette: the load probe reads \"%s\"\n", qPrintable(text));
    // The Ok is pressed once per showing; the loop below then forgets every other window's click,
    // so a referral or login form is sent again after an info window appears.
    click_once(info, QStringLiteral("btn_ok"));
    // A refusal (the server was busy) is tried again, as a person would.
    for (auto it = clicked_.begin(); it != clicked_.end();)
        it = it.key() == info ? std::next(it) : clicked_.erase(it);
}

void StallProbe::seated()
{
    if (seated_ || done_)
        return;
    seated_ = true;
    // Stopping the step timer here ends all window driving; nothing is clicked after seating.
    step_timer_.stop();
    say(QStringLiteral("seated at the table of %1 after %2 s").arg(client_.core().game.joined_room).arg(since_start_.elapsed() / 1000));
    // The measure starts once the table is up: its first frame is painted
    // (or two seconds went by).
    if (QWidget *table = client_.windows().roulette) {
        // The paint filter and the 2 s timer both call start_measuring(), whose measuring_ guard
        // lets whichever comes first start the measure.
        table->installEventFilter(this);
        QTimer::singleShot(2000, this, &StallProbe::start_measuring);
    } else {
        start_measuring();
    }
}

bool StallProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Only the table's first paint counts; returning the base filter's answer lets the paint still
    // reach the window.
    if (event->type() == QEvent::Paint && watched == client_.windows().roulette) {
        watched->removeEventFilter(this);
        // After this paint, at the next turn of the loop.
        QTimer::singleShot(0, this, &StallProbe::start_measuring);
    }
    return QObject::eventFilter(watched, event);
}

void StallProbe::start_measuring()
{
    if (measuring_ || done_)
        return;
    measuring_ = true;
    // The filter is removed here too, for when the 2 s timer came before the first paint.
    if (QWidget *table = client_.windows().roulette)
        table->removeEventFilter(this);
    // Room for 200000 gaps, about 200 s of 1 ms ticks, is reserved up front so early ticks do not
    // reallocate.
    gaps_ns_.reserve(200000);
    cpu_at_seat_ns_ = process_cpu_ns();
    // Each line received while measuring is recorded by its first '&' field and its length:
    // "bet&5" gives "bet (5 chars)".
    connect(&client_.core().socket, &WSocketQZ::line_received, this, [this](const QString &line) {
        if (measuring_ && !done_)
            lines_in_gap_ << QStringLiteral("%1 (%2 chars)").arg(line.section(u'&', 0, 0)).arg(line.size());
    });
    table_clock_.start();
    // The clock and last_tick_ns_ start together, so the first gap runs from the start of the
    // measure.
    last_tick_ns_ = 0;
    last_tick_cpu_ns_ = window_thread_cpu_ns();
    tick_timer_.start();
}

void StallProbe::tick()
{
    const qint64 now = table_clock_.nsecsElapsed();
    const qint64 cpu = window_thread_cpu_ns();
    // With an idle loop each gap is about 1 ms; anything that held the loop shows up as one long
    // gap.
    gaps_ns_.push_back(now - last_tick_ns_);
    // The longest CPU work in any gap is tracked apart from the longest wall-clock gap, which may
    // be long only because the process was not running.
    longest_work_ns_ = std::max(longest_work_ns_, cpu - last_tick_cpu_ns_);
    if (now - last_tick_ns_ > longest_gap_ns_) {
        longest_gap_ns_ = now - last_tick_ns_;
        longest_gap_work_ns_ = cpu - last_tick_cpu_ns_;
        const qsizetype n = lines_in_gap_.size();
        // For a new longest gap up to six lines are kept: 9 lines give the first six followed by "
        // and 3 more lines".
        longest_gap_lines_ = n == 0 ? QStringLiteral("no line from the server")
                                    : QStringList(lines_in_gap_.mid(0, 6)).join(u", ") +
                                          (n > 6 ? QStringLiteral(" and %1 more lines").arg(n - 6) : QString());
    }
    // The lines are cleared at every tick, so each gap is blamed only on what arrived in it.
    lines_in_gap_.clear();
    last_tick_ns_ = now;
    last_tick_cpu_ns_ = cpu;
}

void StallProbe::finish()
{
    if (done_)
        return;
    done_ = true;
    tick_timer_.stop();
    tick(); // the stretch since the last tick counts too
    const qint64 wall = table_clock_.nsecsElapsed();
    const qint64 cpu = process_cpu_ns() - cpu_at_seat_ns_;
    // Where the longest gap ended, seconds after the table came up.
    qint64 longest_at = 0, elapsed = 0, longest_gap = -1;
    // A running sum gives each gap's end time; only a strictly longer gap replaces the kept one,
    // so the first of equal longest gaps is reported.
    for (qint64 g : gaps_ns_) {
        elapsed += g;
        if (g > longest_gap) {
            longest_gap = g;
            longest_at = elapsed;
        }
    }
    std::vector<qint64> gaps = gaps_ns_;
    std::sort(gaps.begin(), gaps.end());
    const qint64 total = std::accumulate(gaps.begin(), gaps.end(), qint64(0));
    // Weighted by time: the shortest gap that, with every shorter one,
    // covers 99 % of the time measured.
    qint64 p99 = 0, covered = 0;
    // Gaps of 1 ms ×99 and one of 100 ms (total 199 ms): the 99 % mark, 197.01 ms, is reached only
    // with the 100 ms gap, so p99 is 100 ms, where a count-based p99 would be 1 ms.
    for (qint64 g : gaps) {
        covered += g;
        p99 = g;
        if (double(covered) >= 0.99 * double(total))
            break;
    }
    const qint64 longest = gaps.empty() ? 0 : gaps.back();
    // The time at the table is printed in whole seconds, truncated.
    say(QStringLiteral("%1 s at the table, %2 ticks of the 1 ms probe, the longest gap ending %3 s in, "
                       "%4 ms of it the window thread's own work, while the client handled: %5")
            .arg(wall / 1000000000)
            .arg(gaps.size())
            .arg(QString::number(double(longest_at) / 1e9, 'f', 1), ms(longest_gap_work_ns_), longest_gap_lines_));
    say(QStringLiteral("the window thread's longest own work between two ticks: %1 ms").arg(ms(longest_work_ns_)));
    // The CPU figure is process CPU over wall time since the measure began, so two threads busy
    // throughout would read 200 %; zero wall time reads 0.
    say(QStringLiteral("longest stall %1 ms, p99 %2 ms, CPU %3 % of one core")
            .arg(ms(longest), ms(p99), QString::number(wall > 0 ? 100.0 * double(cpu) / double(wall) : 0.0, 'f', 1)));
    // The exit is posted to the next turn of the loop, so the current slot returns first.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void StallProbe::fail(const QString &why)
{
    if (done_)
        return;
    done_ = true;
    say(QStringLiteral("FAILED: ") + why);
    // Status 3 tells a failure apart from a finished measure, which exits with 0.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(3); });
}

} // namespace dk
