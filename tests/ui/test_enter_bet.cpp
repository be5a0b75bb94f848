// The bet amount dialog: what can be typed, the red look of refused text,
// chips, the kind's limits with their messages, and Cancel.

#include "table_fixture.h"

#include "ui/table/table_limits.h"

using namespace dk;
using namespace dk::test;

// Each case seats a player with TableFixture and opens the dialog through ask, passing the bet's
// label. The checks read back the field's text, its palette and the messages collected by
// informed.
class TestEnterBet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typing()
    {
        TableFixture t;
        QVERIFY(t.seat());
        t.dialog->ask(QStringLiteral("Red Bet"));
        QLineEdit *e = t.dialog->e_bet_value;
        // ask starts the field at "0" with all of it selected. The first digit therefore replaces
        // it, giving "7" rather than "07".
        QCOMPARE(e->text(), QStringLiteral("0"));
        QCOMPARE(e->selectedText(), QStringLiteral("0"));
        QTest::keyClick(e, Qt::Key_7);
        QCOMPARE(e->text(), QStringLiteral("7"));
        // Letters, signs and the space are dropped, and only the 2 is kept, so the field reads
        // "72" and stays white.
        QTest::keyClicks(e, QStringLiteral("a-+ 2"));
        QCOMPARE(e->text(), QStringLiteral("72"));
        QVERIFY(!t.dialog->value_marked_invalid());
        QCOMPARE(e->palette().color(QPalette::Base), QColor(Qt::white));

        // A point makes no whole number: back to "0", on red.
        QTest::keyClick(e, Qt::Key_Period);
        QCOMPARE(e->text(), QStringLiteral("0"));
        QVERIFY(t.dialog->value_marked_invalid());
        QCOMPARE(e->palette().color(QPalette::Base), QColor(Qt::red));
        QCOMPARE(e->palette().color(QPalette::Text), QColor(Qt::white));

        // The value range is a 32-bit int. 2147483648 is one past the top and falls back to "0",
        // while 2147483647 is kept as valid.
        e->setText(QStringLiteral("2147483648"));
        QCOMPARE(e->text(), QStringLiteral("0"));
        e->setText(QStringLiteral("2147483647"));
        QVERIFY(!t.dialog->value_marked_invalid());
        // An emptied field also reads "0".
        e->clear();
        QCOMPARE(e->text(), QStringLiteral("0"));
        QTest::mouseClick(t.dialog->btn_cancel, Qt::LeftButton);
        QCOMPARE(t.dialog->result(), int(QDialog::Rejected));

        // Cancelled on a red "0": the next bet starts white again.
        QVERIFY(t.dialog->value_marked_invalid());
        // The red mark lasts through Cancel; only the next ask clears it.
        t.dialog->ask(QStringLiteral("Red Bet"));
        QVERIFY(!t.dialog->value_marked_invalid());
        QCOMPARE(e->palette().color(QPalette::Base), QColor(Qt::white));
        t.dialog->cancel_if_open();
    }

    void chips_add()
    {
        TableFixture t;
        QVERIFY(t.seat());
        t.dialog->ask(QStringLiteral("Red Bet"));
        // Chips are looked up by object name "lbl_chip_N", and each one shows its own value.
        auto chip = [&](int v) { return t.dialog->findChild<QLabel *>(QStringLiteral("lbl_chip_%1").arg(v)); };
        for (int v : {1, 5, 10, 25, 100, 500})
            QCOMPARE(chip(v)->text(), QString::number(v));
        // 25 + 25 + 1 = 51, and the new sum is left selected.
        QTest::mouseClick(chip(25), Qt::LeftButton);
        QTest::mouseClick(chip(25), Qt::LeftButton);
        QTest::mouseClick(chip(1), Qt::LeftButton);
        QCOMPARE(t.dialog->value_text(), QStringLiteral("51"));
        QCOMPARE(t.dialog->e_bet_value->selectedText(), QStringLiteral("51"));
        // The sum stops at the largest whole number instead of wrapping.
        t.dialog->e_bet_value->setText(QStringLiteral("2147483600"));
        // 2147483600 + 500 would be 2147484100, so the field is clamped to 2147483647.
        QTest::mouseClick(chip(500), Qt::LeftButton);
        QCOMPARE(t.dialog->value_text(), QStringLiteral("2147483647"));
        // Hovering a chip turns its text yellow, and leaving turns it white again.
        send_enter(chip(5));
        QCOMPARE(chip(5)->palette().color(QPalette::WindowText), QColor(Qt::yellow));
        send_leave(chip(5));
        QCOMPARE(chip(5)->palette().color(QPalette::WindowText), QColor(Qt::white));
        t.dialog->cancel_if_open();
        QVERIFY(!t.dialog->isVisible());
    }

    void limits_data()
    {
        // Columns: the label passed to ask, the text typed, the expected message (empty when
        // within limits), and the value left in the field after OK.
        QTest::addColumn<QString>("bet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("offered");
        QTest::newRow("straight up above") << "Straight Up: 17" << "26"
                                           << "Straight Up Bet Limit Exceeded! Max Bet = 25" << "25";
        // 0 on a red bet is refused with the same "Limit Exceeded" message, and the maximum is
        // offered in its place.
        QTest::newRow("red at 0") << "Red Bet" << "0" << "Red Bet Limit Exceeded! Max Bet = 500" << "500";
        QTest::newRow("low") << "Low Bet 1-18" << "501" << "Low Bet Limit Exceeded! Max Bet = 500" << "500";
        QTest::newRow("column") << "1st Column Bet" << "251" << "Column Bet Limit Exceeded! Max Bet = 250" << "250";
        QTest::newRow("four") << "Four Bet: 0,1,2,3" << "101" << "Four Bet Limit Exceeded! Max Bet = 100" << "100";
        QTest::newRow("line") << "Line Bet: 1,2,3,4,5,6" << "151" << "Line Bet Limit Exceeded! Max Bet = 150" << "150";
        QTest::newRow("split within") << "Split Bet: 33,36" << "50" << "" << "50";
    }
    void limits()
    {
        QFETCH(QString, bet);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, offered);
        TableFixture t;
        QVERIFY(t.seat());
        t.dialog->ask(bet);
        t.dialog->e_bet_value->setText(typed);
        QTest::mouseClick(t.dialog->btn_ok, Qt::LeftButton);
        // Over the limit, the dialog stays open with the maximum filled in and selected, and a
        // second OK accepts it. Either way the dialog ends as Accepted.
        QCOMPARE(t.informed(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(t.dialog->value_text(), offered);
        QCOMPARE(t.dialog->isVisible(), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(t.dialog->e_bet_value->selectedText(), offered);
            QTest::mouseClick(t.dialog->btn_ok, Qt::LeftButton); // the offered maximum is accepted
            QVERIFY(!t.dialog->isVisible());
        }
        QCOMPARE(t.dialog->result(), int(QDialog::Accepted));
    }

    void the_message_quotes_the_limits_window()
    {
        TableFixture t;
        QVERIFY(t.seat());
        // Setting the server value alone is not enough; refresh_limits has to run before the
        // message can quote 40.
        t.h.core().game.bet_limits.values[1] = 40; // straight-up maximum from the server
        t.h.windows().table_limits->refresh_limits();
        t.dialog->ask(QStringLiteral("Straight Up: 3"));
        t.dialog->e_bet_value->setText(QStringLiteral("41"));
        QTest::mouseClick(t.dialog->btn_ok, Qt::LeftButton);
        QCOMPARE(t.informed(), QStringList{"Straight Up Bet Limit Exceeded! Max Bet = 40"});
        // A zero minimum lets "0" through OK, and the table places nothing.
        t.h.core().game.bet_limits.values[20] = 0; // red minimum
        t.dialog->cancel_if_open();
        t.click_bet(kRedBet);
        t.answer(QStringLiteral("0"));
        QCOMPARE(t.dialog->result(), int(QDialog::Accepted));
        QVERIFY(t.lines().isEmpty());
        QVERIFY(!t.box(kRedBet)->isChecked());
    }

    void no_known_kind_keeps_the_dialog_open()
    {
        TableFixture t;
        QVERIFY(t.seat());
        // "Lucky Bet" matches no limit kind. OK then shows no message and leaves the dialog open
        // until it is cancelled by hand.
        t.dialog->ask(QStringLiteral("Lucky Bet"));
        t.dialog->e_bet_value->setText(QStringLiteral("5"));
        QTest::mouseClick(t.dialog->btn_ok, Qt::LeftButton);
        QVERIFY(t.dialog->isVisible());
        QVERIFY(t.informed().isEmpty());
        t.dialog->cancel_if_open();
    }
};

QTEST_MAIN(TestEnterBet)
#include "test_enter_bet.moc"
