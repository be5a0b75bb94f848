// Minimised and restored, a window is as the player left it: its place, its
// tab, what was picked or typed. Only opening a window starts it over.

#include "client_harness.h"

#include "ui/account/my_account.h"
#include "ui/account/referral.h"
#include "ui/admin/admin_module.h"
#include "ui/admin/games.h"
#include "ui/cashier/cashier.h"
#include "ui/session/login_dialog.h"
#include "ui/table/enter_bet.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace dk;

namespace {

// What the window system does: the window goes to the task bar and back.
void minimise_and_restore(QWidget *w)
{
    // Each state change is followed by processEvents. That way the window system's events for it
    // are handled before the next state is set and before the caller reads the position.
    w->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    w->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
}

} // namespace

class TestMinimisedWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // There is one row per window. The key in the window column is what restored_as_left matches
    // on, and a key it does not know leaves no window picked.
    void restored_as_left_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Games By Date: the picked day") << "games";
        QTest::newRow("Admin: the tab") << "admin";
        QTest::newRow("My Account") << "account";
        QTest::newRow("Cashier") << "cashier";
        QTest::newRow("Referral") << "referral";
        QTest::newRow("Login") << "login";
        QTest::newRow("Enter Bet Value: the typed amount") << "enter_bet";
    }
    void restored_as_left()
    {
        QFETCH(QString, window);
        test::ClientHarness h;
        h.pretend_logged_in();
        h.core().session.account_mode = QStringLiteral("update");
        const Windows &w = h.windows();
        QWidget *shown = nullptr;
        // These defaults make change do nothing and state return an empty string, so the account,
        // referral and login rows compare only the position.
        std::function<void()> change = [] {};
        std::function<QString()> state = [] { return QString(); };
        if (window == u"games") {
            shown = w.games;
            change = [&w] { w.games->dtpk_games_date->setDate(QDate::currentDate().addDays(-3)); };
            state = [&w] { return w.games->dtpk_games_date->date().toString(Qt::ISODate) + w.games->windowTitle(); };
        } else if (window == u"admin") {
            shown = w.admin;
            change = [&w] { w.admin->pgc_admin->setCurrentWidget(w.admin->ts_virtual_players); };
            state = [&w] { return w.admin->pgc_admin->currentWidget()->objectName(); };
        } else if (window == u"account") {
            shown = w.my_account;
        } else if (window == u"cashier") {
            shown = w.cashier;
            change = [&w] { w.cashier->resize(w.cashier->size() - QSize(40, 30)); };
            state = [&w] { return QString::number(w.cashier->width()) + u'x' + QString::number(w.cashier->height()); };
        } else if (window == u"referral") {
            shown = w.referral;
        } else if (window == u"login") {
            shown = w.login;
        } else if (window == u"enter_bet") {
            shown = w.enter_bet;
            change = [&w] { QTest::keyClicks(w.enter_bet->e_bet_value, QStringLiteral("25")); };
            state = [&w] { return w.enter_bet->e_bet_value->text(); };
        }
        QVERIFY(shown);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Away from where it opened, and all of it on the screen.
        const QRect screen = shown->screen()->availableGeometry();
        const QSize frame = shown->frameGeometry().size();
        // The offset 37,29 is clamped to the room the frame leaves on the available screen. With a
        // 1920x1040 area and an 800x600 frame it stays 37,29. A frame wider than the area gives 0,
        // because qBound keeps the lower bound when the upper one falls below it.
        shown->move(screen.x() + qBound(0, 37, screen.width() - frame.width()),
                    screen.y() + qBound(0, 29, screen.height() - frame.height()));
        // The change comes after the move, so the position and the state read next are both the
        // ones the player left.
        change();
        const QPoint place = shown->pos();
        const QString left = state();

        minimise_and_restore(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->pos(), place);
        QCOMPARE(state(), left);

        // Opened again, it starts over as before.
        shown->hide();
        // Hiding and showing again is the reopening. For the admin row, the tab picked before
        // (ts_virtual_players) must give way to ts_srs again, while the minimise above kept it.
        shown->show();
        if (window == u"admin")
            QCOMPARE(w.admin->pgc_admin->currentWidget(), w.admin->ts_srs);
    }
};

QTEST_MAIN(TestMinimisedWindows)
#include "test_minimised_windows.moc"
