// Every window on a 1366 x 768 laptop screen. The test's screen is what such
// a screen leaves a window: 1366 x 704 once the desktop's panel and a title
// bar are taken off (tests/support/laptop_screen.json).

#include "client_harness.h"

#include "ui/session/main_window.h"
#include "ui/table/board_panel.h"
#include "ui/table/roulette_window.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace dk;

namespace {

QRect area_of(const QWidget *w)
{
    return w->screen()->availableGeometry();
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_screen_is_a_laptops()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 704));
    }

    void every_window_fits()
    {
        test::ClientHarness h;
        for (QWidget *w : h.client().all_windows()) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY2(area_of(w).contains(w->frameGeometry()),
                     qPrintable(w->objectName() + QStringLiteral(" %1x%2").arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));
            w->hide();
        }
    }

    void the_table_scales_down_and_its_board_with_it()
    {
        test::ClientHarness h;
        Tf_roulette *table = h.windows().roulette;
        table->resize(1240, 760); // its size on a large screen
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        QVERIFY(area_of(table).contains(table->frameGeometry()));
        const BoardPanel *board = table->pnl_roulette_table;
        // The board is drawn for the size it has: its numbers fill it.
        QVERIFY(board->geometry().bottom() < table->height());
        QVERIFY(board->number_label(36)->geometry().right() <= board->width());
        QVERIFY(board->number_label(36)->geometry().bottom() <= board->height());
    }

    void the_lobby_stays_on_the_screen_when_it_grows()
    {
        test::ClientHarness h;
        Tf_main *main = h.windows().main;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // At the top right, as the start-up places it.
        const QRect area = area_of(main);
        main->move(area.right() + 1 - main->frameGeometry().width(), area.top());
        QCOMPARE(main->frameGeometry().right(), area.right());
        // A game's round panel makes it wider.
        main->resize(main->width() + 84, main->height());
        QTRY_VERIFY(area.contains(main->frameGeometry()));
        QCOMPARE(main->frameGeometry().right(), area.right());
    }
};

QTEST_MAIN(TestScreenFit)
#include "test_screen_fit.moc"
