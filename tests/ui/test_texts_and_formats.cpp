// What a new player reads first: the welcome screen's title whole, passwords
// as stars, and the run's number and date formats.

#include "client_harness.h"

#include "ui/account/my_account.h"
#include "ui/account/rule_edit.h"
#include "ui/session/login_dialog.h"
#include "ui/session/welcome_screen.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using namespace dk;

class TestTextsAndFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every label on the welcome screen must be at least as wide as its text in its own font; a
    // label that fails is named by its text.
    void the_welcome_title_shows_whole()
    {
        test::ClientHarness h;
        Tf_welcome_screen *welcome = h.windows().welcome;
        welcome->show();
        QVERIFY(QTest::qWaitForWindowExposed(welcome));
        for (QLabel *l : welcome->findChildren<QLabel *>()) {
            const int needed = l->fontMetrics().horizontalAdvance(l->text());
            QVERIFY2(l->contentsRect().width() >= needed, qPrintable(l->text()));
        }
        QCOMPARE(welcome->findChild<QLabel *>(QStringLiteral("lbl_title"))->text(), QStringLiteral("DASHER-KEEPERS ROULETTE"));
    }

    void passwords_show_as_stars()
    {
        test::ClientHarness h;
        h.windows().login->show();
        h.windows().my_account->show();
        for (QLineEdit *field : {static_cast<QLineEdit *>(h.windows().login->e_password),
                                 static_cast<QLineEdit *>(h.windows().my_account->e_password),
                                 static_cast<QLineEdit *>(h.windows().my_account->e_retype_password)}) {
            field->setText(QStringLiteral("abc"));
            // The password echo mode shows one star for each character typed.
            QCOMPARE(field->displayText(), QStringLiteral("***"));
        }
    }

    void numbers_and_dates_have_the_runs_formats()
    {
        test::ClientHarness h;
        // A default-built QLocale reads the default locale, so these checks see the formats in
        // force once the harness exists.
        const QLocale l;
        QCOMPARE(l.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(l.toString(QDate(2026, 3, 7), QLocale::ShortFormat), QStringLiteral("2026-03-07"));
        QCOMPARE(l.decimalPoint(), QStringLiteral("."));
        // Thousands come out with no separators.
        QCOMPARE(l.toString(1234567), QStringLiteral("1234567"));
        QCOMPARE(l.toString(12.5), QStringLiteral("12.5"));
        bool ok = false;
        // An amount written with a group separator is refused.
        l.toDouble(QStringLiteral("1,234.5"), &ok);
        QVERIFY(!ok); // no group separators in amounts
    }
};

QTEST_MAIN(TestTextsAndFormats)
#include "test_texts_and_formats.moc"
