// The RNG tester window: the published sequences, the 157 counts, the field
// checks and the after-game load with good and bad parameters.

#include "client_harness.h"
#include "game_session.h"

#include "core/table/bet_texts.h"
#include "ui/rng/numbers_memo.h"
#include "ui/rng/rng_tester.h"
#include "ui/table/stat_label_grid.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace dk;
using namespace dk::test;

namespace {

// The window keeps each bet's count as an int in the "tag" property of that bet's label. Reading
// the property avoids parsing the label text, which also holds the bet name.
int count_of(Tf_rng_tester *w, int code)
{
    return w->labels->label(code)->property("tag").toInt();
}

} // namespace

// Drives the RNG tester window through its three parameter fields, the generate button,
// load_and_run and the load-game combo box. Results are read from the numbers memo and from the
// per-bet count labels.
class TestRngTester : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh window has empty fields and a disabled generate button. There is one "re_" label for
    // each of the kBetCount bets; each label's text ends in a count of 0, and its tooltip holds
    // only the bet name.
    void starts_empty()
    {
        ClientHarness h;
        Tf_rng_tester *w = h.windows().rng_tester;
        QCOMPARE(w->windowTitle(), QStringLiteral("RNG Tester"));
        QVERIFY(w->e_k1->text().isEmpty() && w->e_k2->text().isEmpty() && w->e_randseed->text().isEmpty());
        QVERIFY(!w->btn_generate_1000->isEnabled());
        QCOMPARE(w->btn_generate_1000->text(), QStringLiteral("Generate Random Numbers"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("re_corner_1_2_4_5_"))->text(), QStringLiteral("1-2-4-5: 0"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("re_line_1_2_3_4_5_6_"))->toolTip(), QStringLiteral("1-2-3-4-5-6:"));
        QCOMPARE(w->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^re_"))).size(), kBetCount);
    }

    void published_sequences_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("start");
        QTest::newRow("seed 1000") << "1000" << "11,7,24,15,29,3,12,13,12,22,";
        QTest::newRow("seed 0") << "0" << "1,23,0,32,12,";
    }
    // The generate button turns on only once all three fields hold values. After a run the title
    // is upper case and the list holds 1000 numbers (999 commas, no trailing comma). The
    // straight-up counts for 0..36 add up to 1000, and codes 0, 144 and 145 together also cover
    // all 1000 draws.
    void published_sequences()
    {
        QFETCH(QString, seed);
        QFETCH(QString, start);
        ClientHarness h;
        Tf_rng_tester *w = h.windows().rng_tester;
        QTest::keyClicks(w->e_k1, QStringLiteral("214013"));
        QTest::keyClicks(w->e_k2, QStringLiteral("2531011"));
        QVERIFY(!w->btn_generate_1000->isEnabled());
        QTest::keyClicks(w->e_randseed, seed);
        QVERIFY(w->btn_generate_1000->isEnabled());
        QTest::mouseClick(w->btn_generate_1000, Qt::LeftButton);
        QCOMPARE(w->windowTitle(), QStringLiteral("RNG TESTER"));
        const QString list = w->m_numbers->list();
        // The memo shows the list with NumbersMemo::kBreak characters added, and removing them
        // gives back exactly the list.
        QCOMPARE(w->m_numbers->toPlainText().remove(NumbersMemo::kBreak), list);
        QVERIFY(list.startsWith(start));
        QCOMPARE(list.count(u','), 999);
        QVERIFY(!list.endsWith(u','));
        int straight = 0;
        for (int c = 0; c <= 36; ++c)
            straight += count_of(w, c);
        QCOMPARE(straight, 1000);
        QCOMPARE(count_of(w, 144) + count_of(w, 145) + count_of(w, 0), 1000);
        QCOMPARE(w->labels->label(145)->text(), QStringLiteral("Red: %1").arg(count_of(w, 145)));
    }

    // However wide the window, every line of the list ends after a comma.
    void numbers_are_never_split_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 150;
        QTest::newRow("odd") << 333;
        QTest::newRow("wide") << 720;
    }
    // The window is made 200 pixels wider than the memo so that the memo's fixed width decides how
    // the text is laid out.
    void numbers_are_never_split()
    {
        QFETCH(int, width);
        ClientHarness h;
        Tf_rng_tester *w = h.windows().rng_tester;
        w->load_and_run(QStringLiteral("214013"), QStringLiteral("2531011"), QStringLiteral("1000"),
                        QStringLiteral("G-1"));
        w->show();
        w->resize(width + 200, w->height());
        w->m_numbers->setFixedWidth(width);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QTextBlock block = w->m_numbers->document()->firstBlock();
        const QString shown = block.text();
        // Laid out for the memo's width.
        w->m_numbers->document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        QVERIFY(layout->lineCount() > 1);
        // Every line except the last must end in a comma once kBreak is removed, so no number is
        // split across two lines.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = shown.mid(line.textStart(), line.textLength()).remove(NumbersMemo::kBreak);
            QVERIFY2(text.endsWith(u','), qPrintable(QStringLiteral("line %1: %2").arg(i).arg(text)));
        }
        // What the player copies is the list itself.
        w->m_numbers->selectAll();
        // Copying the whole memo puts the plain list on the clipboard, without kBreak characters.
        w->m_numbers->copy();
        QCOMPARE(QApplication::clipboard()->text(), w->m_numbers->list());
    }

    // The parameters 1, 0 and 0 give 1000 zeros. Every bet that covers zero counts 1000, every
    // other bet counts 0, and the title shows the game id.
    void load_and_run_from_the_game()
    {
        ClientHarness h;
        Tf_rng_tester *w = h.windows().rng_tester;
        w->load_and_run(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("G-42"));
        QCOMPARE(w->windowTitle(), QStringLiteral("RNG Tester | Game Id: G-42"));
        QCOMPARE(w->m_numbers->list(), QStringList(1000, QStringLiteral("0")).join(u','));
        for (int code = 0; code < kBetCount; ++code) {
            const bool covers_zero = QList<int>({0, 37, 38, 39, 119, 120, 156}).contains(code);
            QCOMPARE(count_of(w, code), covers_zero ? 1000 : 0);
        }
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("re_four_0_1_2_3_"))->text(), QStringLiteral("Four: 1000"));

        // A parameter that is no 32-bit integer keeps the last list and says so.
        w->load_and_run(QStringLiteral("214013"), QStringLiteral("4294967296"), QStringLiteral("5"),
                        QStringLiteral("G-43"));
        QCOMPARE(h.desktop.texts(QStringLiteral("warn")), QStringList{bet_texts::kRngValueRange});
        QCOMPARE(w->windowTitle(), QStringLiteral("RNG Tester | Game Id: G-42"));
        QCOMPARE(count_of(w, 0), 1000);
        QVERIFY(!w->btn_generate_1000->isEnabled());

        // Negative values from the server are 32-bit integers all the same.
        w->load_and_run(QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("G-44"));
        QCOMPARE(w->windowTitle(), QStringLiteral("RNG Tester | Game Id: G-44"));
        QVERIFY(w->btn_generate_1000->isEnabled());
    }

    // A watched game is offered by the time it was scheduled to start, as
    // the server gave it, not by when this client first saw a round of it.
    void watched_games_show_their_start()
    {
        // Loads game G100, plays one round and its after-game line, and then checks the second
        // combo entry. That entry shows the id, two spaces and the start time in brackets
        // (10:00:00), not the later server clock.
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load; // G100, started at 10:00:00, the server's clock at 10:05:00
        QVERIFY(s.play(load.line()));
        QVERIFY(s.play({QStringLiteral("qz_round_start&1"), QStringLiteral("qz_round_stop&1&17"),
                        QStringLiteral("qz_after_game&214013&2531011&1000&17")}));
        Tf_rng_tester *w = s.h.windows().rng_tester;
        w->show();
        QCOMPARE(w->cmb_load_game->count(), 2);
        const QString item = w->cmb_load_game->itemText(1);
        const QRegularExpression start_time(QStringLiteral("^G100  \\(\\d{4}-\\d\\d-\\d\\d 10:00:00\\)$"));
        QVERIFY2(start_time.match(item).hasMatch(), qPrintable(item));
    }

    void field_checks()
    {
        ClientHarness h;
        Tf_rng_tester *w = h.windows().rng_tester;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // Typing "ab-1.2" leaves "12": letters, the minus sign and the dot are rejected when typed
        // by hand, even though load_and_run accepts negative values.
        w->e_k1->setFocus();
        QTest::keyClicks(w->e_k1, QStringLiteral("ab-1.2"));
        QCOMPARE(w->e_k1->text(), QStringLiteral("12"));

        // Leaving an empty field brings the focus back with the message.
        w->e_k2->setFocus();
        QTest::keyClick(w->e_k2, Qt::Key_Tab);
        QCOMPARE(h.desktop.texts(QStringLiteral("warn")), QStringList{bet_texts::kRngValueRange});
        QCOMPARE(QApplication::focusWidget(), w->e_k2);

        // 2147483648 is one past the largest signed 32-bit value, so the button stays off.
        // Backspace leaves 214748364, which turns the button on, and the only warning is still the
        // one from leaving the empty field.
        QTest::keyClicks(w->e_k2, QStringLiteral("2147483648"));
        QTest::keyClicks(w->e_randseed, QStringLiteral("5"));
        QVERIFY(!w->btn_generate_1000->isEnabled());
        QTest::keyClick(w->e_k2, Qt::Key_Backspace);
        QVERIFY(w->btn_generate_1000->isEnabled());
        QCOMPARE(h.desktop.texts(QStringLiteral("warn")).size(), 1);
    }
};

QTEST_MAIN(TestRngTester)
#include "test_rng_tester.moc"
