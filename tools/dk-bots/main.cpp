// dk-bots: headless players for the local game and for load tests.
//   dk-bots --count N --server HOST:PORT [--referral CODE] [--games G] [--report]

#include "swarm.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dk-bots"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Protocol players for Dasher-Keepers Roulette"));
    p.addHelpOption();
    p.addOption({QStringLiteral("count"), QStringLiteral("Number of bots (default 5)."), QStringLiteral("n"),
                 QStringLiteral("5")});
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
    p.addOption({QStringLiteral("duration"), QStringLiteral("Stop after this many seconds."), QStringLiteral("s"),
                 QStringLiteral("0")});
    p.addOption({QStringLiteral("watch-pid"), QStringLiteral("Sample this server process's memory and CPU."),
                 QStringLiteral("pid"), QStringLiteral("0")});
    p.addOption({QStringLiteral("report"), QStringLiteral("Print the load report when the bots stop.")});
    p.addOption({QStringLiteral("verbose"), QStringLiteral("Log what each bot does.")});
    p.process(app);

    dk::bots::SwarmOptions o;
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
    o.bot.rooms = p.value(QStringLiteral("rooms")).split(u',', Qt::SkipEmptyParts);
    o.bot.games = p.value(QStringLiteral("games")).toInt();
    o.bot.max_bet_delay_ms = p.value(QStringLiteral("bet-delay-ms")).toInt();
    o.bot.verbose = p.isSet(QStringLiteral("verbose"));
    o.connect_interval_ms = p.value(QStringLiteral("connect-interval-ms")).toInt();
    o.duration_seconds = p.value(QStringLiteral("duration")).toInt();
    o.watch_pid = p.value(QStringLiteral("watch-pid")).toLongLong();
    o.report = p.isSet(QStringLiteral("report"));
    if (o.bot.prefix.size() + QString::number(o.count).size() > 13) {
        std::fprintf(stderr, "dk-bots: names would be longer than 13 characters; use a shorter --prefix\n");
        return 2;
    }

    dk::bots::Swarm swarm(o);
    QObject::connect(&swarm, &dk::bots::Swarm::done, &app, &QCoreApplication::quit);
    swarm.start();
    return app.exec();
}
