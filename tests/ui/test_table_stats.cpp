// The limits and number statistics windows: their labels, refreshing,
// counting landed numbers, and popping up beside the table on hover.

#include "table_fixture.h"

#include "ui/table/numbers_stats.h"
#include "ui/table/stat_label_grid.h"
#include "ui/table/table_limits.h"

using namespace dk;
using namespace dk::test;

namespace {

// Returns the named label of the window, or null when no child label has that name; the callers
// dereference it at once, so each name they pass must exist.
QLabel *stat(QWidget *window, const QString &name)
{
    return window->findChild<QLabel *>(name);
}

} // namespace

class TestTableStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the limits window's fixed heading and captions, then that newly set limits reach its
    // labels without the window being shown.
    void limits_window()
    {
        TableFixture t;
        QVERIFY(t.seat());
        Tf_roulette_table_limits *w = t.h.windows().table_limits;
        QCOMPARE(w->windowTitle(), QStringLiteral("Roulette Table Limits"));
        auto text = [&](const char *name) { return w->findChild<QLabel *>(QString::fromLatin1(name))->text(); };
        QCOMPARE(text("lbl_limits_heading"), QStringLiteral("   BETS                       PAYS/MIN BET/MAX BET"));
        QCOMPARE(text("lbl_low_bet"), QStringLiteral("Low Bet (1-18)"));
        QCOMPARE(text("lbl_straight_up_bet_pays"), QStringLiteral("35:1"));
        QCOMPARE(text("lbl_corner_bet_pays"), QStringLiteral("8:1"));
        QCOMPARE(text("lbl_straight_up_bet_min"), QStringLiteral("1"));
        QCOMPARE(text("lbl_straight_up_bet_max"), QStringLiteral("25"));
        QCOMPARE(text("lbl_odd_bet_max"), QStringLiteral("500"));

        // New limits show even while the window is closed.
        BetLimits limits;
        // Even indexes get 2 and odd ones 1000 + i. So index 0 (straight-up minimum) reads 2,
        // index 1 (straight-up maximum) reads 1001, and the last index, 27, reads 1027, which the
        // checks below find as the odd bet's maximum.
        for (int i = 0; i < 28; ++i)
            limits.values[std::size_t(i)] = i % 2 == 0 ? 2 : 1000 + i;
        t.h.core().game.bet_limits = limits;
        // The limits are stored before the signal goes out, so whatever answers the signal reads
        // the new values.
        Q_EMIT t.h.core().game.limits_changed();
        QCOMPARE(text("lbl_straight_up_bet_min"), QStringLiteral("2"));
        QCOMPARE(text("lbl_straight_up_bet_max"), QStringLiteral("1001"));
        QCOMPARE(text("lbl_odd_bet_max"), QStringLiteral("1027"));
        // max_caption gives the same text that the odd bet's maximum label shows.
        QCOMPARE(w->max_caption(BetKind::Odd), QStringLiteral("1027"));
    }

    // Feeds landed numbers to the statistics window and checks each caption, its stored count and
    // its colour, then that a reset clears them all.
    void statistics_count_landed_numbers()
    {
        TableFixture t;
        QVERIFY(t.seat());
        Tf_random_numbers_stats *w = t.h.windows().numbers_stats;
        QCOMPARE(w->windowTitle(), QStringLiteral("Random Numbers Stats"));
        QCOMPARE(stat(w, "re_red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_")->text(), QStringLiteral("Red: 0"));
        QCOMPARE(stat(w, "re_split_0_1_")->toolTip(), QStringLiteral("0-1:"));
        // There is one "re_" label per bet code, so every bet has a counter.
        QCOMPARE(w->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^re_"))).size(), kBetCount);

        // Only "0" (twice) and "32" count. "37", "`" and "07" add nothing to the counters checked
        // below: Red ends at 1, from 32 alone, although 7 is also red.
        for (const char *n : {"0", "0", "32", "37", "`", "07"})
            w->count_landed_number(QString::fromLatin1(n));
        // A label's "tag" property holds its count, and the text turns yellow only while that
        // count is above zero.
        auto expect = [&](const char *name, const char *caption, int count, bool yellow) {
            QLabel *l = stat(w, QString::fromLatin1(name));
            QVERIFY2(l, name);
            QCOMPARE(l->text(), QString::fromLatin1(caption));
            QCOMPARE(l->property("tag").toInt(), count);
            QCOMPARE(l->palette().color(QPalette::WindowText), yellow ? QColor(Qt::yellow) : QColor(Qt::white));
        };
        // Each landed 0 counts for every bet that covers 0, so the 0-1 split, the 0-2-3 street and
        // the four bet all reach 2 along with the straight-up bet.
        expect("re_straight_up_0_", "0: 2", 2, true);
        expect("re_split_0_1_", "0-1: 2", 2, true);
        expect("re_street_0_2_3_", "0-2-3: 2", 2, true);
        expect("re_four_0_1_2_3_", "Four: 2", 2, true);
        expect("re_red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_", "Red: 1", 1, true);
        expect("re_straight_up_32_", "32: 1", 1, true);
        expect("re_street_31_32_33_", "31-32-33: 1", 1, true);
        expect("re_straight_up_1_", "1: 0", 0, false);

        // A reset puts each count back to zero and each caption back to white.
        w->reset_statistics();
        expect("re_straight_up_0_", "0: 0", 0, false);
        expect("re_red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_", "Red: 0", 0, false);
    }

    // Hovering the Limits and Stats labels on the board opens their windows beside the table, and
    // moving off a label closes its window again.
    void windows_pop_up_beside_the_table_on_hover()
    {
        TableFixture t;
        QVERIFY(t.seat());
        QLabel *limits = t.board->findChild<QLabel *>(QStringLiteral("lbl_roulette_table_limits"));
        QLabel *stats = t.board->findChild<QLabel *>(QStringLiteral("lbl_random_numbers_stats"));
        QCOMPARE(limits->text(), QStringLiteral("Limits"));
        QCOMPARE(limits->toolTip(), QStringLiteral("TABLE LIMITS"));
        QCOMPARE(stats->text(), QStringLiteral("Stats"));
        QCOMPARE(stats->toolTip(), QStringLiteral("STATS INFO"));

        // A pop-up under the pointer would take it from its label and
        // close, over and over: it never covers the label it belongs to.
        auto clear_of = [](const QWidget *popup, const QWidget *label) {
            // The pop-up's frame is grown by one pixel on each side, so a window that only touches
            // the label's edge still counts as covering it.
            const QRect frame = popup->frameGeometry().adjusted(-1, -1, 1, 1);
            return !frame.intersects(QRect(label->mapToGlobal(QPoint(0, 0)), label->size()));
        };
        send_enter(limits);
        QVERIFY(t.h.windows().table_limits->isVisible());
        // The limits window opens level with the top of the table window.
        QCOMPARE(t.h.windows().table_limits->pos().y(), t.table->mapToGlobal(QPoint(0, 0)).y());
        QVERIFY(clear_of(t.h.windows().table_limits, limits));
        send_leave(limits);
        QVERIFY(!t.h.windows().table_limits->isVisible());

        // The statistics window still opens with the board disabled.
        t.board->setEnabled(false); // the statistics matter most while the bets are closed
        send_enter(stats);
        QVERIFY(t.h.windows().numbers_stats->isVisible());
        QVERIFY(clear_of(t.h.windows().numbers_stats, stats));
        send_leave(stats);
        QVERIFY(!t.h.windows().numbers_stats->isVisible());
    }
};

QTEST_MAIN(TestTableStats)
#include "test_table_stats.moc"
