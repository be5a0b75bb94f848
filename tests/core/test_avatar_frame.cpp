// The avatar editor's frame: zoom steps of a tenth, the limits of zooming,
// and the frame held inside the picture with the scroll box following it.

#include "core/account/avatar_frame.h"
#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"

#include <QRandomGenerator>
#include <QTest>

using namespace dk;

// Registers the list of sizes so QTest can carry it as a data column in zoom_steps_data.
Q_DECLARE_METATYPE(QList<QSize>)

namespace {

AvatarFrame frame_for(QSize source, QSize viewport = QSize(560, 440))
{
    // The viewport is set before loading; the 560 x 440 default is the area the centring and
    // scroll checks below are worked out against.
    AvatarFrame f;
    f.set_viewport(viewport);
    f.load(source);
    return f;
}

} // namespace

class TestAvatarFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_picture_needs_300_both_ways_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("taken");
        // A picture is taken only if both sides reach 300; a refused one shows nothing and has an
        // empty frame.
        QTest::newRow("300 x 300") << QSize(300, 300) << true;
        QTest::newRow("200 x 400") << QSize(200, 400) << false;
        QTest::newRow("400 x 299") << QSize(400, 299) << false;
    }
    void a_picture_needs_300_both_ways()
    {
        QFETCH(QSize, size);
        QFETCH(bool, taken);
        AvatarFrame f = frame_for(size);
        QCOMPARE(f.loaded(), taken);
        QCOMPARE(f.displayed(), taken ? size : QSize());
        QCOMPARE(f.clamp().isEmpty(), !taken);
    }

    // "+" zooms in, "-" out; each row's sizes follow in order, and a step that
    // is refused keeps the size.
    void zoom_steps_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::newRow("300 x 300 cannot zoom") << QSize(300, 300) << "+-" << QList<QSize>{{300, 300}, {300, 300}};
        // Each step adds or removes a tenth of the current size, rounded down: 810 x 648 zoomed in
        // gives 810 + 81 = 891 and 648 + 64 = 712, then 891 + 89 = 980 and 712 + 71 = 783. Zooming
        // in never passes the source size, so the first "+" is refused.
        QTest::newRow("1000 x 800") << QSize(1000, 800) << "+--++"
                                    << QList<QSize>{{1000, 800}, {900, 720}, {810, 648}, {891, 712}, {980, 783}};
        // From 900 x 720 one step in reaches 990 x 792; another would give 1089 wide, past the
        // source, so it is refused.
        QTest::newRow("out then in") << QSize(1000, 800) << "-++"
                                     << QList<QSize>{{900, 720}, {990, 792}, {990, 792}};
        // Zooming out would give 305 - 30 = 275, under 300, so it is refused.
        QTest::newRow("305: a step of 30") << QSize(400, 305) << "-" << QList<QSize>{{400, 305}};
        // 324 - 32 = 292 is under 300, so the third step out is refused.
        QTest::newRow("down to the floor") << QSize(400, 400) << "---"
                                           << QList<QSize>{{360, 360}, {324, 324}, {324, 324}};
    }
    void zoom_steps()
    {
        QFETCH(QSize, source);
        QFETCH(QString, steps);
        QFETCH(QList<QSize>, sizes);
        AvatarFrame f = frame_for(source);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QSize before = f.displayed();
            const bool allowed = steps[i] == u'+' ? f.zoom_in() : f.zoom_out();
            QCOMPARE(f.displayed(), sizes[i]);
            // A zoom reports success exactly when the size changed, and the source size never
            // changes.
            QCOMPARE(allowed, sizes[i] != before);
            QCOMPARE(f.source(), source);
        }
    }

    void the_frame_starts_centred_in_the_visible_area()
    {
        AvatarFrame f = frame_for(QSize(1000, 800));
        // Centred in the 560 x 440 viewport: (560 - 300) / 2 = 130 and (440 - 300) / 2 = 70.
        QCOMPARE(f.position(), QPoint(130, 70));
        QCOMPARE(f.clamp(), QRect(130, 70, 300, 300));
        QCOMPARE(f.scroll(), QPoint(0, 0));
    }

    void dragging_past_an_edge_clamps_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("held");
        QTest::addColumn<QPoint>("scroll");
        QTest::newRow("left") << QPoint(-80, 100) << QPoint(0, 100) << QPoint(0, 0);
        QTest::newRow("top") << QPoint(100, -5) << QPoint(100, 0) << QPoint(0, 0);
        // With a 1000 x 800 picture the top left is held within 0 to 700 across and 0 to 500 down;
        // the scroll moves just enough to show the frame: 700 + 300 - 560 = 440 and 500 + 300 -
        // 440 = 360.
        QTest::newRow("right") << QPoint(2000, 100) << QPoint(700, 100) << QPoint(440, 0);
        QTest::newRow("bottom") << QPoint(100, 900) << QPoint(100, 500) << QPoint(0, 360);
        // Inside the picture but past the view: the scroll becomes 400 + 300 - 560 = 140 and 300 +
        // 300 - 440 = 160.
        QTest::newRow("past the view only") << QPoint(400, 300) << QPoint(400, 300) << QPoint(140, 160);
    }
    void dragging_past_an_edge_clamps()
    {
        QFETCH(QPoint, to);
        QFETCH(QPoint, held);
        QFETCH(QPoint, scroll);
        AvatarFrame f = frame_for(QSize(1000, 800));
        f.move_to(to);
        QCOMPARE(f.clamp(), QRect(held, QSize(300, 300)));
        QCOMPARE(f.position(), held);
        QCOMPARE(f.scroll(), scroll);
        // Back to the top left: the box scrolls back with it.
        f.move_to(QPoint(-1, -1));
        f.clamp();
        QCOMPARE(f.scroll(), QPoint(0, 0));
    }

    // The server takes at most 48,000 bytes; a picture full of noise needs a
    // lower quality to fit, a plain one keeps the best.
    void the_upload_fits_the_server()
    {
        RgbImage noise{300, 300, QByteArray(300 * 300 * 3, 0)};
        // A fixed seed makes the noise, and so the encoded sizes, the same on every run.
        QRandomGenerator random(7);
        for (char &c : noise.pixels)
            c = char(random.bounded(256));
        const QByteArray fitted = encode_jpeg_within(noise, kMaxAvatarBytes);
        QVERIFY(!fitted.isEmpty());
        QVERIFY(fitted.size() <= kMaxAvatarBytes);
        // Quality 90 alone is too big for the noise, so the fitted file must have come from a
        // lower quality.
        QVERIFY(encode_jpeg(noise, 90).size() > kMaxAvatarBytes);
        QVERIFY(decode_jpeg(fitted));

        RgbImage plain{300, 300, QByteArray(300 * 300 * 3, char(0x60))};
        // A plain picture fits at quality 90, and the fitted result is exactly that encoding.
        QCOMPARE(encode_jpeg_within(plain, kMaxAvatarBytes), encode_jpeg(plain, 90));
        // A 100-byte limit that no quality meets gives an empty result.
        QVERIFY(encode_jpeg_within(noise, 100).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAvatarFrame)
#include "test_avatar_frame.moc"
