// The systemd unit the server package installs: systemd's own security
// review must rate it "OK" (an exposure of 2.0 or less).

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

class TestServiceUnit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Skips where systemd-analyze is missing and otherwise fails unless the unit file under
    // DK_SOURCE_DIR exists and rates "OK" with an exposure of at most 2.0.
    void the_unit_is_rated_ok_by_systemd()
    {
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed: the unit's exposure cannot be rated here");
        const QString unit = qEnvironmentVariable("DK_SOURCE_DIR") + QStringLiteral("/packaging/dk-server.service");
        QVERIFY2(QFile::exists(unit), qPrintable(unit));
        QProcess review;
        // Merged channels put the tool's error messages into the report shown when the test fails.
        review.setProcessChannelMode(QProcess::MergedChannels);
        review.start(analyze, {"security", "--offline=true", "--no-pager", unit});
        QVERIFY(review.waitForFinished(60000));
        const QString report = QString::fromUtf8(review.readAll());
        // Captures the exposure number and the rating word from the report's summary line.
        const auto m =
            QRegularExpression(QStringLiteral("Overall exposure level for \\S+: ([0-9.]+) (\\S+)")).match(report);
        // A report with no summary that mentions --offline comes from a tool too old for that
        // option, so the test skips rather than fails.
        if (!m.hasMatch() && report.contains(QStringLiteral("--offline")))
            QSKIP("this systemd-analyze cannot rate a unit file offline");
        QVERIFY2(m.hasMatch(), qPrintable(report));
        QVERIFY2(m.captured(1).toDouble() <= 2.0, qPrintable(report));
        QCOMPARE(m.captured(2), QStringLiteral("OK"));
    }
};

QTEST_GUILESS_MAIN(TestServiceUnit)
#include "test_service_unit.moc"
