// The real client in a real X server (a virtual one the size of a 1366 x 768
// laptop screen), seen as the window system sees it: the captions exactly as
// the program gives them, and every window on the screen. The windows are
// read with the X utilities, not through Qt.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct XWindow {
    QString id;
    QString title;
    QRect geometry;
    bool viewable = false;
};

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The top-level windows: the root's children (no window manager runs).
QList<XWindow> top_level_windows()
{
    QList<XWindow> out;
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+)"));
    for (const QString &line : run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}).split(u'\n')) {
        const QRegularExpressionMatch m = child.match(line);
        if (!m.hasMatch())
            continue;
        XWindow w;
        w.id = m.captured(1);
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), w.id});
        auto number = [&info](const char *key) {
            const QRegularExpression re(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        w.geometry = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
        w.viewable = info.contains(QStringLiteral("Map State: IsViewable"));
        const QString name = run(QStringLiteral("xprop"), {QStringLiteral("-id"), w.id, QStringLiteral("_NET_WM_NAME")});
        static const QRegularExpression quoted(QStringLiteral("= \"(.*)\"\\s*$"));
        w.title = quoted.match(name.trimmed()).captured(1);
        out << w;
    }
    return out;
}

quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestRealWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captions_are_exact_and_windows_fit_the_screen()
    {
        const QString client = qEnvironmentVariable("DK_CLIENT");
        QVERIFY2(!client.isEmpty(), "DK_CLIENT names the client program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "runs under xvfb-run");
        QTemporaryDir home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(env);
        // Nothing listens there: the connection report comes up at once,
        // over the main window and the welcome screen.
        program.start(client, {QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(closed_port()),
                               QStringLiteral("--home"), home.path(), QStringLiteral("--multiple-instances")});
        QVERIFY(program.waitForStarted());

        QList<XWindow> windows;
        auto shown = [&windows](const QString &title) {
            for (const XWindow &w : windows) {
                if (w.viewable && w.title == title)
                    return true;
            }
            return false;
        };
        const QString main_caption = QStringLiteral("Dasher-Keepers Roulette | Multiplayer Performance Game");
        QTRY_VERIFY_WITH_TIMEOUT((windows = top_level_windows(), shown(QStringLiteral("Info")) && shown(main_caption)), 20000);

        const QRect screen(0, 0, 1366, 768);
        for (const XWindow &w : std::as_const(windows)) {
            // Captions carry no application name behind them.
            QVERIFY2(!w.title.contains(QStringLiteral("DASHER-KEEPERS | MULTIPLAYER")), qPrintable(w.title));
            if (w.viewable && w.geometry.width() > 1)
                QVERIFY2(screen.contains(w.geometry), qPrintable(w.title));
        }
        program.kill();
        program.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestRealWindows)
#include "test_real_windows.moc"
