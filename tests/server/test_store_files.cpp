// SQLite files on disk: who may read a new one, and the files of the first
// layout (before schema versions), which must keep opening.

#include "server/store/accounts.h"
#include "server/store/bank.h"
#include "server/store/database.h"
#include "server/store/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dk::srv;

namespace {

int mode_of(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A file as the first servers left it: their layout and one player with money
// and a ticket held.
bool write_first_layout(const QString &path)
{
    const QString source = qEnvironmentVariable("DK_SOURCE_DIR"); // set by CTest
    QFile fixture(source.isEmpty() ? QFINDTESTDATA("data/schema_version_1.sql")
                                   : source + QStringLiteral("/tests/server/data/schema_version_1.sql"));
    if (!fixture.open(QIODevice::ReadOnly))
        return false;
    Database db;
    QString error;
    return db.open(path, &error) && db.exec_script(fixture.readAll().constData()) &&
           db.exec_script("INSERT INTO accounts (name, serial, password_hash, email, deposits_cents, winnings_cents, "
                          "registered_at, last_seen) VALUES ('anna', 'SERIAL1', 'hash', 'Anna@Example.org', 1234, 56, "
                          "'2024-01-01 10:00:00', '2024-01-02 10:00:00'); "
                          "INSERT INTO tickets (account_id, game_id, room, price_cents, fun_units, status, created_at) "
                          "VALUES (1, 'g1', 'r5', 500, 0, 0, '2024-01-02 10:00:00')");
}

} // namespace

class TestStoreFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // It holds password hashes and every balance: a new file is its
    // owner's alone, and so are the folders made for it.
    void a_new_file_is_private()
    {
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString path = dir.filePath(QStringLiteral("a/b/server.sqlite"));
        {
            Database db;
            QString error;
            QVERIFY2(db.open(path, &error), qPrintable(error));
            QVERIFY(create_schema(db));
            QVERIFY(db.exec_script("INSERT INTO system_ledger (game_id, room, amount_cents, reason, created_at) "
                                   "VALUES ('g', 'r5', 1, 'share', 'now')"));
            QCOMPARE(mode_of(path + QStringLiteral("-wal")), 0600);
        }
        QCOMPARE(mode_of(path), 0600);
        QCOMPARE(mode_of(dir.filePath(QStringLiteral("a"))), 0700);
        QCOMPARE(mode_of(dir.filePath(QStringLiteral("a/b"))), 0700);
        QCOMPARE(mode_of(dir.path()), 0755); // a folder that was there is left alone
    }

    // An operator's own file keeps the mode the operator gave it.
    void an_existing_file_keeps_its_mode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("server.sqlite"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        ::chmod(QFile::encodeName(path).constData(), 0640);
        Database db;
        QString error;
        QVERIFY2(db.open(path, &error), qPrintable(error));
        QVERIFY(create_schema(db));
        QCOMPARE(mode_of(path), 0640);
    }

    void a_first_layout_file_opens_and_is_brought_up_to_date()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        QVERIFY(write_first_layout(path));
        Database db;
        QString error;
        QVERIFY2(db.open(path, &error), qPrintable(error));
        QCOMPARE(schema_version(db), 1);
        QVERIFY2(migrate_schema(db, &error), qPrintable(error));
        QCOMPARE(schema_version(db), kSchemaVersion);
        AccountStore accounts(db);
        const auto anna = accounts.by_email(QStringLiteral("anna@example.ORG"));
        QVERIFY(anna.has_value());
        QCOMPARE(anna->serial, QStringLiteral("SERIAL1"));
        const Balances b = Bank(db).balances(anna->id);
        QCOMPARE(b.deposits, qint64(1234));
        QCOMPARE(b.winnings, qint64(56));
        NewAccount bruno;
        bruno.name = QStringLiteral("bruno");
        bruno.serial = QStringLiteral("SERIAL2");
        bruno.password_hash = QStringLiteral("hash");
        QCOMPARE(accounts.create(bruno), anna->id + 1);
        // Its held ticket is found after the move to the rooms list, and refunded at a start.
        QCOMPARE(Bank(db).books().held, qint64(500));
        QCOMPARE(Bank(db).refund_all_held(), 1);
        QCOMPARE(Bank(db).balances(anna->id).deposits, qint64(1734));
    }

    void a_file_that_is_no_database_is_refused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        Database db;
        QString error;
        QVERIFY(!db.open(path, &error));
        QVERIFY2(error.contains(QStringLiteral("not a database")), qPrintable(error));
    }

    void a_read_only_open_changes_nothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        QVERIFY(write_first_layout(path));
        Database db;
        QString error;
        QVERIFY2(db.open(path, &error, OpenMode::ReadOnly), qPrintable(error));
        QCOMPARE(schema_version(db), 1);
        QVERIFY(!db.exec_script("CREATE TABLE x (y TEXT)"));
        QVERIFY(!db.open(dir.filePath(QStringLiteral("missing.sqlite")), &error, OpenMode::ReadOnly));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing.sqlite"))));
    }
};

QTEST_GUILESS_MAIN(TestStoreFiles)
#include "test_store_files.moc"
