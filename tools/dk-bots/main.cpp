// dk-bots: headless players for the local game and for load tests.
//   dk-bots --count N --server HOST:PORT [--watchers M] [--processes P] [--games G] [--spread-addresses]
//           [--report]

#include "core/upgrade/package_version.h"
#include "fleet.h"
#include "server/net/many_sockets.h"
#include "swarm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>
#include <memory>
#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// Flushes right away, so the line is out before the event loop ends and the process exits.
void print(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

// Parses the options into SwarmOptions, then runs the bots in one of two ways: spread over child
// processes of this program through Fleet, or all in this process through Swarm. In both cases
// finish prints the figures and quits once done is emitted.
int main(int argc, char **argv)
{
    dk::srv::prefer_plain_event_loop();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dk-bots"));
    QCoreApplication::setApplicationVersion(dk::package_version());
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Protocol players for Dasher-Keepers Roulette"));
    p.addHelpOption();
    p.addVersionOption();
    // Numeric options are read with toInt, so text that is not a number reads as 0. count,
    // watchers and processes are clamped afterwards; games, bet delay, connect interval and
    // duration are taken as they come.
    p.addOption({QStringLiteral("count"), QStringLiteral("Number of bots (default 5)."), QStringLiteral("n"),
                 QStringLiteral("5")});
    p.addOption({QStringLiteral("watchers"),
                 QStringLiteral("Lobby visitors besides: they log in and hear every broadcast but join no game, "
                                "and are done when they have heard a game through (default 0)."),
                 QStringLiteral("m"), QStringLiteral("0")});
    p.addOption({QStringLiteral("server"), QStringLiteral("Game server (default 127.0.0.1:1103)."),
                 QStringLiteral("host:port"), QStringLiteral("127.0.0.1:1103")});
    p.addOption({QStringLiteral("referral"), QStringLiteral("Referral code to register with (default house)."),
                 QStringLiteral("code"), QStringLiteral("house")});
    p.addOption({QStringLiteral("prefix"), QStringLiteral("Bot names are the prefix and a number (default bot)."),
                 QStringLiteral("name"), QStringLiteral("bot")});
    p.addOption({QStringLiteral("password"), QStringLiteral("The bots' password."), QStringLiteral("text"),
                 QStringLiteral("bot-password")});
    p.addOption({QStringLiteral("rooms"), QStringLiteral("Rooms to join, comma separated (default all five)."),
                 QStringLiteral("list"), QStringLiteral("r0,r5,r10,r25,r100")});
    p.addOption({QStringLiteral("games"), QStringLiteral("Leave after this many games (default: play on)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("bet-delay-ms"),
                 QStringLiteral("Bets go in at a random moment up to this long after a round opens (default 3000)."),
                 QStringLiteral("ms"), QStringLiteral("3000")});
    p.addOption({QStringLiteral("connect-interval-ms"),
                 QStringLiteral("Pause between two bots' connections (default 2)."), QStringLiteral("ms"),
                 QStringLiteral("2")});
    // A duration of 0 sets no timer in Swarm::start, so the run lasts until every bot has finished
    // or failed.
    p.addOption({QStringLiteral("duration"), QStringLiteral("Stop after this many seconds."), QStringLiteral("s"),
                 QStringLiteral("0")});
    p.addOption({QStringLiteral("processes"),
                 QStringLiteral("Spread the bots over this many processes and merge their figures (default 1)."),
                 QStringLiteral("n"), QStringLiteral("1")});
    // With a pid above 0, a ProcessWatch reads that process's /proc files once a second. The
    // report shows server lines only when at least two samples were taken.
    p.addOption({QStringLiteral("watch-pid"), QStringLiteral("Sample this server process's memory and CPU."),
                 QStringLiteral("pid"), QStringLiteral("0")});
    p.addOption({QStringLiteral("spread-addresses"),
                 QStringLiteral("On a loopback server, connect each bot from an address of its own (127.1.x.y, "
                                "watchers 127.2.x.y), as players on many machines would.")});
    p.addOption({QStringLiteral("report"), QStringLiteral("Print the load report when the bots stop.")});
    p.addOption({QStringLiteral("verbose"), QStringLiteral("Log what each bot does.")});
    // Used between the processes of one run.
    QCommandLineOption first_index(QStringLiteral("first-index"), QStringLiteral("Number of the first bot."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption first_watcher_index(QStringLiteral("first-watcher-index"),
                                           QStringLiteral("Number of the first watcher."), QStringLiteral("n"),
                                           QStringLiteral("1"));
    // Only the parent passes these hidden options to its children below. --tally replaces the
    // report with one compact JSON line of figures.
    QCommandLineOption tally(QStringLiteral("tally"), QStringLiteral("Print the figures as JSON when done."));
    QCommandLineOption no_observer(QStringLiteral("no-observer"), QStringLiteral("No bot counts the broadcast bets."));
    // HiddenFromHelp keeps these four options out of --help while the parser still accepts them.
    for (QCommandLineOption *o : {&first_index, &first_watcher_index, &tally, &no_observer}) {
        o->setFlags(QCommandLineOption::HiddenFromHelp);
        p.addOption(*o);
    }
    // process() handles --help, --version and unknown options itself, and exits before the code
    // below runs.
    p.process(app);

    dk::bots::SwarmOptions o;
    // Clamped to 1..100000, so "--count 0" still runs one bot.
    o.count = qBound(1, p.value(QStringLiteral("count")).toInt(), 100000);
    const QString server = p.value(QStringLiteral("server"));
    const qsizetype colon = server.lastIndexOf(u':');
    bool ok = false;
    const int port = server.mid(colon + 1).toInt(&ok);
    if (colon <= 0 || !ok || port < 1 || port > 65535) {
        std::fprintf(stderr, "dk-bots: --server wants HOST:PORT\n");
        return 2;
    }
    o.bot.host = server.left(colon);
    o.bot.port = quint16(port);
    o.bot.referral = p.value(QStringLiteral("referral"));
    o.bot.prefix = p.value(QStringLiteral("prefix"));
    o.bot.password = p.value(QStringLiteral("password"));
    // SkipEmptyParts drops empty items, so "r0,,r5," yields only r0 and r5.
    o.bot.rooms = p.value(QStringLiteral("rooms")).split(u',', Qt::SkipEmptyParts);
    o.bot.games = p.value(QStringLiteral("games")).toInt();
    o.bot.max_bet_delay_ms = p.value(QStringLiteral("bet-delay-ms")).toInt();
    o.bot.verbose = p.isSet(QStringLiteral("verbose"));
    o.bot.spread_addresses = p.isSet(QStringLiteral("spread-addresses"));
    // Indexes below 1 are raised to 1, so the lowest possible bot name is prefix + "1".
    o.first_index = qMax(1, p.value(first_index).toInt());
    o.watchers = qBound(0, p.value(QStringLiteral("watchers")).toInt(), 100000);
    o.first_watcher_index = qMax(1, p.value(first_watcher_index).toInt());
    // Only the hidden --no-observer turns this off; the parent passes it to every child but the
    // first.
    o.observer = !p.isSet(no_observer);
    o.connect_interval_ms = p.value(QStringLiteral("connect-interval-ms")).toInt();
    o.duration_seconds = p.value(QStringLiteral("duration")).toInt();
    // Held to 1..64. With 1, the whole run stays in this process.
    const int processes = qBound(1, p.value(QStringLiteral("processes")).toInt(), 64);
    const qint64 watch_pid = p.value(QStringLiteral("watch-pid")).toLongLong();
    const bool report = p.isSet(QStringLiteral("report"));
    // Only the longest names are checked: bots end at first_index + count - 1, and watchers carry
    // an extra "w". Example: prefix "bot" with --count 100000 gives "bot100000", 9 characters,
    // which passes. A 9-character prefix with the same count makes 15 characters and is refused
    // with exit code 2.
    if (o.bot.prefix.size() + QString::number(o.first_index + o.count - 1).size() > 13 ||
        (o.watchers > 0 && o.bot.prefix.size() + 1 + QString::number(o.first_watcher_index + o.watchers - 1).size() > 13)) {
        std::fprintf(stderr, "dk-bots: names would be longer than 13 characters; use a shorter --prefix\n");
        return 2;
    }

    // Created before any bot starts, so the first sample comes before the load.
    std::unique_ptr<dk::bots::ProcessWatch> watch;
    if (watch_pid > 0)
        watch = std::make_unique<dk::bots::ProcessWatch>(watch_pid);
    // Runs when the swarm or fleet reports done. It takes a last sample, then prints the JSON
    // tally if --tally is set, else the report if --report is set, else nothing, and leaves the
    // event loop.
    auto finish = [&](const dk::bots::Tally &t) {
        if (watch)
            watch->sample();
        if (p.isSet(tally))
            print(QString::fromUtf8(QJsonDocument(t.to_json()).toJson(QJsonDocument::Compact)));
        else if (report)
            print(dk::bots::report(t, watch ? &watch->samples() : nullptr));
        app.quit();
    };

    // The split gives each child at least one bot. With fewer bots than processes, everything runs
    // here in one swarm.
    if (processes > 1 && o.count >= processes) {
        // Child i runs a contiguous share of the names (and of the
        // watchers'); together they connect at the rate one process would.
        QList<int> counts, watchers, totals;
        for (int i = 0; i < processes; ++i) {
            // Shares differ by at most one, and the first children take the remainder: 10 bots
            // over 3 processes gives 4, 3, 3. Watchers are split the same way, so a child can get
            // none.
            counts.append(o.count / processes + (i < o.count % processes ? 1 : 0));
            watchers.append(o.watchers / processes + (i < o.watchers % processes ? 1 : 0));
            totals.append(counts.last() + watchers.last());
        }
        // Called for each child index i to build its command line. Its first index is the sum of
        // the earlier shares, so counts 4, 3, 3 with first index 1 start the children at 1, 5 and
        // 8.
        dk::bots::Fleet fleet(totals, [&](int i) {
            int first = o.first_index;
            int first_watcher = o.first_watcher_index;
            for (int k = 0; k < i; ++k) {
                first += counts[k];
                first_watcher += watchers[k];
            }
            // The connect interval is multiplied by processes. With 2 ms and 4 children, each
            // child connects a bot every 8 ms, four bots per 8 ms in all, the same rate as one
            // process at 2 ms.
            QStringList args = {QStringLiteral("--tally"),
                                QStringLiteral("--count"), QString::number(counts[i]),
                                QStringLiteral("--first-index"), QString::number(first),
                                QStringLiteral("--watchers"), QString::number(watchers[i]),
                                QStringLiteral("--first-watcher-index"), QString::number(first_watcher),
                                QStringLiteral("--server"), server,
                                QStringLiteral("--referral"), o.bot.referral,
                                QStringLiteral("--prefix"), o.bot.prefix,
                                QStringLiteral("--password"), o.bot.password,
                                QStringLiteral("--rooms"), o.bot.rooms.join(u','),
                                QStringLiteral("--games"), QString::number(o.bot.games),
                                QStringLiteral("--bet-delay-ms"), QString::number(o.bot.max_bet_delay_ms),
                                QStringLiteral("--connect-interval-ms"),
                                QString::number(o.connect_interval_ms * processes),
                                QStringLiteral("--duration"), QString::number(o.duration_seconds)};
            // Only child 0 keeps an observer, and Swarm makes only its first bot one. The whole
            // run thus has at most one bot adding broadcast bets to figures that merge sums.
            if (i > 0 || !o.observer)
                args << QStringLiteral("--no-observer");
            if (o.bot.verbose)
                args << QStringLiteral("--verbose");
            if (o.bot.spread_addresses)
                args << QStringLiteral("--spread-addresses");
            return args;
        });
        // The lambda captures fleet, app and finish by reference; all of them live until
        // app.exec() returns.
        QObject::connect(&fleet, &dk::bots::Fleet::done, &app, [&] { finish(fleet.tally()); });
        fleet.start();
        return app.exec();
    }

#if defined(Q_OS_LINUX)
    // A share of a larger run ends with the process that started it.
    if (p.isSet(tally))
        prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // This path serves both a single-process run and each child started with --tally.
    dk::bots::Swarm swarm(o);
    QObject::connect(&swarm, &dk::bots::Swarm::done, &app, [&] { finish(swarm.tally()); });
    swarm.start();
    return app.exec();
}
