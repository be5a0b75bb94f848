// Every program answers --version and --help at once, without a display
// and without a server, the way help2man and a packager's scripts ask them:
// exit 0, the answer on standard output, the package's own version.
#include "core/upgrade/package_version.h"
#include "core/upgrade/version_info.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Run {
    bool finished = false;
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No windowing system at all: the client must not ask for one.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + u'/' + program, args);
    if (!p.waitForStarted(5000))
        return {};
    p.closeWriteChannel();
    Run r;
    r.finished = p.waitForFinished(20000);
    if (!r.finished)
        p.kill();
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestProgramVersions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_version_is_the_upgrades_number()
    {
        // "2.48" or "2.48+N.gHASH": the number the upgrade compares, then
        // at most the commit since the release.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d(\\+[0-9A-Za-z.~+]+)?$"))
                     .match(dk::package_version())
                     .hasMatch(),
                 qPrintable(dk::package_version()));
        QVERIFY(dk::package_version().startsWith(dk::version_text(dk::program_version())));
    }

    void every_program_answers_version_data()
    {
        QTest::addColumn<QString>("program");
        for (const char *name : {"dk-roulette", "dk-server", "dk-bots", "dk-wire", "dk-release"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void every_program_answers_version()
    {
        QFETCH(QString, program);
        const Run r = run(program, {QStringLiteral("--version")});
        QVERIFY2(r.finished, qPrintable(program));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, program + u' ' + dk::package_version() + u'\n');
    }

    void every_program_answers_help_data() { every_program_answers_version_data(); }

    void every_program_answers_help()
    {
        QFETCH(QString, program);
        const Run r = run(program, {QStringLiteral("--help")});
        QVERIFY2(r.finished, qPrintable(program));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // help2man makes the manual page's options from this text.
        QVERIFY2(r.out.contains(QStringLiteral("--help")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("--version")), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestProgramVersions)
#include "test_program_versions.moc"
