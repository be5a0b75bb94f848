// The avatar editor: loading pictures of every size, zooming, the frame
// dragged or moved by keys and held inside the picture, the cut shown in the
// own-avatar mirrors, broken files, and the upload with its work files.

#include "client_harness.h"

#include "core/account/account_handlers.h"
#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"
#include "ui/account/my_account.h"
#include "ui/account/set_my_avatar.h"
#include "ui/game/my_dashboard.h"
#include "ui/session/options_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/picture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace dk;

namespace {

// A picture whose every pixel tells where it is, so a cut shows its origin.
QByteArray picture_jpeg(int width, int height, bool noise = false)
{
    // Three bytes per pixel, all zero to start; the qsizetype products keep large sizes from
    // overflowing int.
    RgbImage img{width, height, QByteArray(qsizetype(width) * height * 3, 0)};
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char *p = img.pixels.data() + (qsizetype(y) * width + x) * 3;
            // Red is x mod 256, green is y mod 256 and blue marks the 256-pixel block as
            // (x/256)·64 + (y/256)·16; pixel (700, 500) gets 188, 244 and 144, so two cuts differ
            // whenever their origins do.
            p[0] = char(noise ? random.bounded(256) : x % 256);
            p[1] = char(noise ? random.bounded(256) : y % 256);
            p[2] = char((x / 256) * 64 + (y / 256) * 16);
        }
    }
    // Quality 95 keeps the pattern close after encoding; noise pictures still compress badly,
    // which the upload test relies on.
    return encode_jpeg(img, 95);
}

// Logs a user in, makes a pictures folder under the harness home, and opens the editor the way a
// player does, through the account window's button; e is only taken after that click.
struct Editor {
    Editor()
    {
        h.pretend_logged_in(QStringLiteral("anna"));
        folder = h.home() + QStringLiteral("pictures/");
        QDir().mkpath(folder);
        h.core().session.account_mode = QStringLiteral("update");
        h.windows().my_account->show();
        QTest::mouseClick(h.windows().my_account->btn_set_my_avatar, Qt::LeftButton);
        e = h.windows().set_my_avatar;
    }

    // Writes the bytes under the pictures folder and returns the file's full path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    // Queues the written path for the desktop's file dialog and clicks Load, which takes the next
    // queued path; with the queue empty the click loads nothing.
    void load(const QString &name, const QByteArray &bytes)
    {
        h.desktop.files.enqueue(write(name, bytes));
        QTest::mouseClick(e->btn_load_my_avatar, Qt::LeftButton);
    }

    // The cut is the picture the editor holds in img_my_avatar, refreshed as the frame moves or
    // the zoom changes.
    QImage cut() const { return e->img_my_avatar->picture(); }
    // The square of the displayed picture under the frame.
    QImage under_frame() const
    {
        // Copies the 300 x 300 square at the frame's position out of the displayed, possibly
        // zoomed picture; tests compare it with cut() to check that the cut follows the frame at
        // the current zoom.
        return e->img_my_avatar_resized->picture().copy(QRect(e->frame().position(), QSize(300, 300)));
    }

    // Press and release name the left button and a move names none; the left button counts as held
    // except on release. Only the global point varies while the local one stays at (10, 10), so
    // drags are measured from global positions.
    void mouse(QEvent::Type type, QPoint global)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(e->pnl_my_tmp_avatar, &event);
    }
    // Presses at (500, 500), moves halfway, then the full delta, and releases there, so the frame
    // gets two move steps.
    void drag_by(QPoint delta)
    {
        mouse(QEvent::MouseButtonPress, QPoint(500, 500));
        mouse(QEvent::MouseMove, QPoint(500, 500) + delta / 2);
        mouse(QEvent::MouseMove, QPoint(500, 500) + delta);
        mouse(QEvent::MouseButtonRelease, QPoint(500, 500) + delta);
    }

    test::ClientHarness h;
    QString folder;
    Tf_set_my_avatar *e = nullptr;
};

} // namespace

class TestAvatarEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void it_opens_beside_the_account_window()
    {
        Editor t;
        Tf_my_account *a = t.h.windows().my_account;
        QVERIFY(t.e->isVisible());
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Load Your Avatar and Upload It to Server"));
        // The zoom and upload buttons stay hidden until a picture is loaded.
        for (QPushButton *b : {t.e->btn_maximize_my_avatar, t.e->btn_minimize_my_avatar, t.e->btn_upload_my_avatar})
            QVERIFY(!b->isVisible());
        QCOMPARE(t.e->btn_load_my_avatar->text(), QStringLiteral("Load"));
        QCOMPARE(t.e->btn_load_my_avatar->toolTip(), QStringLiteral("Load My Avatar"));
        QCOMPARE(t.e->btn_maximize_my_avatar->toolTip(), QStringLiteral("Maximize My Avatar"));
        QCOMPARE(t.e->btn_minimize_my_avatar->toolTip(), QStringLiteral("Minimize My Avatar"));
        QCOMPARE(t.e->pnl_my_tmp_avatar->text(), QStringLiteral("Move the rectangle"));
        QCOMPARE(t.e->pnl_my_tmp_avatar->size(), QSize(300, 300));
        // Both windows together are centred across the screen: account x = screen x + (screen
        // width - account width - editor width) / 2, while the account alone is centred down, and
        // the editor's top left meets the account's right edge.
        const QRect screen = a->screen()->availableGeometry();
        const QRect account = a->frameGeometry();
        const QRect editor = t.e->frameGeometry();
        QCOMPARE(account.x(), screen.x() + (screen.width() - account.width() - editor.width()) / 2);
        QCOMPARE(account.y(), screen.y() + (screen.height() - account.height()) / 2);
        QCOMPARE(editor.topLeft(), QPoint(account.x() + account.width(), account.y()));
        // The editor goes with the account window.
        a->reject();
        QVERIFY(!t.e->isVisible());
    }

    void a_square_picture_cannot_zoom_and_is_cut_whole()
    {
        Editor t;
        // A colon in the name is accepted for loading; the check on the avatars folder at the end
        // shows what it means for the work file.
        t.load(QStringLiteral("odd:name.jpg"), picture_jpeg(300, 300));
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Image Loaded Successfully | Width:300 Height:300"));
        QVERIFY(t.e->btn_upload_my_avatar->isVisible());
        // At 300 x 300 neither zoom can change the picture, so each press only retitles the window
        // and beeps, two beeps in all.
        QTest::mouseClick(t.e->btn_maximize_my_avatar, Qt::LeftButton);
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Image | Maximize Disabled"));
        QTest::mouseClick(t.e->btn_minimize_my_avatar, Qt::LeftButton);
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Image | Minimize Disabled"));
        QCOMPARE(t.h.sound.events.count(QStringLiteral("beep")), 2);
        // The file is read back directly so the cut can be compared with the whole picture, with
        // the frame at (0, 0).
        const QImage whole = load_jpeg_picture(t.folder + QStringLiteral("odd:name.jpg"));
        QCOMPARE(t.cut(), whole);
        QCOMPARE(t.e->frame().position(), QPoint(0, 0));
        // Every own-avatar mirror shows the cut at once.
        QCOMPARE(t.h.windows().my_account->img_my_avatar->picture(), whole);
        QCOMPARE(t.h.windows().my_dashboard->img_my_avatar->picture(), whole);
        QCOMPARE(t.h.windows().options->img_my_avatar->picture(), whole);
        // A name the avatar cache would refuse gets no work file.
        QCOMPARE(QDir(t.h.core().session.avatars_folder).entryList(QDir::Files), QStringList());
    }

    void a_large_picture_zooms_by_tenths()
    {
        Editor t;
        t.load(QStringLiteral("holiday.photo.jpg"), picture_jpeg(1000, 800));
        // The work file takes the name up to the last dot plus .bmp, so holiday.photo.jpg gives
        // holiday.photo.bmp.
        QVERIFY(QFile::exists(t.h.core().session.avatars_folder + QStringLiteral("holiday.photo.bmp")));
        QCOMPARE(t.e->img_my_tmp_avatar->size(), QSize(1000, 800));
        QCOMPARE(t.cut(), t.under_frame());
        // Minimize takes a tenth off each side: 1000 x 800 becomes 900 x 720, for both the image
        // widget and the displayed picture.
        QTest::mouseClick(t.e->btn_minimize_my_avatar, Qt::LeftButton);
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Image Size | Width:900 Height:720"));
        QCOMPARE(t.e->img_my_tmp_avatar->size(), QSize(900, 720));
        QCOMPARE(t.e->img_my_avatar_resized->picture().size(), QSize(900, 720));
        QCOMPARE(t.cut(), t.under_frame());
        // Plus zooms in by a tenth of the current size: 900 × 1.1 = 990 and 720 × 1.1 = 792.
        QTest::keyClick(t.e, Qt::Key_Plus);
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Image Size | Width:990 Height:792"));
        // From 990 x 792 the test expects Maximize to be refused with a single beep, and the cut
        // still matches the frame.
        QTest::mouseClick(t.e->btn_maximize_my_avatar, Qt::LeftButton);
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Image | Maximize Disabled"));
        QCOMPARE(t.h.sound.events.count(QStringLiteral("beep")), 1);
        QCOMPARE(t.cut(), t.under_frame());
    }

    void the_frame_stays_inside_the_picture()
    {
        Editor t;
        t.load(QStringLiteral("large.jpg"), picture_jpeg(1000, 800));
        // A 1000 x 800 picture starts with the frame at (130, 70), as the 700 x 600 one does
        // later.
        QCOMPARE(t.e->frame().position(), QPoint(130, 70));
        // A drag past the top left stops at (0, 0), and the frame widget moves with it.
        t.drag_by(QPoint(-500, -400));
        QCOMPARE(t.e->frame().position(), QPoint(0, 0));
        QCOMPARE(t.e->pnl_my_tmp_avatar->pos(), QPoint(0, 0));
        QCOMPARE(t.cut(), t.under_frame());
        // Past the bottom right it stops at picture size minus frame: 1000 - 300 = 700 and 800 -
        // 300 = 500.
        t.drag_by(QPoint(2000, 2000));
        QCOMPARE(t.e->frame().position(), QPoint(700, 500));
        // The box scrolled so that the whole frame is in view.
        QCOMPARE(t.e->scbx_my_tmp_avatar->horizontalScrollBar()->value(), 440);
        QCOMPARE(t.e->scbx_my_tmp_avatar->verticalScrollBar()->value(), 360);
        QCOMPARE(t.cut(), t.under_frame());
        // Keys go through the same rule: one pixel, ten with Shift.
        QTest::keyClick(t.e, Qt::Key_Right);
        QCOMPARE(t.e->frame().position(), QPoint(700, 500));
        QTest::keyClick(t.e, Qt::Key_Left);
        QTest::keyClick(t.e, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(t.e->frame().position(), QPoint(699, 490));
        QCOMPARE(t.cut(), t.under_frame());
    }

    // Minimised and restored, the editor goes on where the player was: the
    // picture, the frame and its cut, the zoom, the places of both windows.
    void minimised_and_restored_it_goes_on()
    {
        Editor t;
        t.load(QStringLiteral("large.jpg"), picture_jpeg(1000, 800));
        QTest::mouseClick(t.e->btn_minimize_my_avatar, Qt::LeftButton);
        // At 900 x 720 the corner drag ends the frame at (600, 420); both windows are then moved
        // off their first places, so the checks after restoring cover positions the player set.
        t.drag_by(QPoint(2000, 2000));
        Tf_my_account *a = t.h.windows().my_account;
        a->move(a->pos() + QPoint(-20, 15));
        t.e->move(t.e->pos() + QPoint(25, -10));
        const QString title = t.e->windowTitle();
        const QPoint frame = t.e->frame().position();
        const QImage cut = t.cut();
        const QPoint editor_at = t.e->pos();
        const QPoint account_at = a->pos();
        const int scrolled = t.e->scbx_my_tmp_avatar->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        // Events are processed after each state change so the minimise and the restore are both
        // handled before anything is read.
        t.e->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        t.e->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();

        QVERIFY(t.e->isVisible());
        QCOMPARE(t.e->windowTitle(), title);
        QCOMPARE(t.e->frame().position(), frame);
        QCOMPARE(t.e->img_my_tmp_avatar->size(), QSize(900, 720));
        QCOMPARE(t.cut(), cut);
        QCOMPARE(t.h.windows().my_dashboard->img_my_avatar->picture(), cut);
        QVERIFY(t.e->btn_upload_my_avatar->isVisible());
        QCOMPARE(t.e->scbx_my_tmp_avatar->verticalScrollBar()->value(), scrolled);
        QCOMPARE(t.e->pos(), editor_at);
        QCOMPARE(a->pos(), account_at);
    }

    // The frame is kept in view from where the box shows the picture now:
    // what the player scrolled to, and for a new picture its top left, never
    // a position left over from before.
    void the_box_scrolls_from_where_the_player_is()
    {
        Editor t;
        QScrollBar *across = t.e->scbx_my_tmp_avatar->horizontalScrollBar();
        QScrollBar *down = t.e->scbx_my_tmp_avatar->verticalScrollBar();
        t.load(QStringLiteral("large.jpg"), picture_jpeg(1000, 800));
        t.drag_by(QPoint(170, 130)); // the frame at (300, 200)
        QCOMPARE(t.e->frame().position(), QPoint(300, 200));
        QCOMPARE(QPoint(across->value(), down->value()), QPoint(40, 60));
        // The player scrolls by the bars; the frame is still wholly in view.
        across->setValue(100);
        down->setValue(0);
        // The frame is already wholly in view across, so the horizontal bar stays at the player's
        // 100; down it is not, so only the vertical bar moves, back to 60.
        QTest::keyClick(t.e, Qt::Key_Right);
        QCOMPARE(t.e->frame().position(), QPoint(301, 200));
        QCOMPARE(QPoint(across->value(), down->value()), QPoint(100, 60));
        QCOMPARE(t.cut(), t.under_frame());

        // Far down the previous picture, then another one: it starts at its
        // top left, and so does the next move.
        t.drag_by(QPoint(2000, 2000));
        QCOMPARE(QPoint(across->value(), down->value()), QPoint(440, 360));
        // The new, smaller picture puts both bars back to 0 and the frame back at (130, 70).
        t.load(QStringLiteral("smaller.jpg"), picture_jpeg(700, 600));
        QCOMPARE(QPoint(across->value(), down->value()), QPoint(0, 0));
        QCOMPARE(t.e->frame().position(), QPoint(130, 70));
        // One pixel down keeps the whole frame in view from the top left, so the bars stay at 0
        // rather than going back to the old picture's 440 and 360.
        QTest::keyClick(t.e, Qt::Key_Down);
        QCOMPARE(QPoint(across->value(), down->value()), QPoint(0, 0));
        QCOMPARE(t.e->frame().position(), QPoint(130, 71));
        QCOMPARE(t.cut(), t.under_frame());
    }

    void a_small_picture_is_refused()
    {
        Editor t;
        // A good picture first, then one only 200 wide: the refusal also drops the earlier
        // picture, whereas a broken file keeps it.
        t.load(QStringLiteral("big.jpg"), picture_jpeg(400, 400));
        t.load(QStringLiteral("tall.jpg"), picture_jpeg(200, 400));
        QCOMPARE(t.e->windowTitle(), QStringLiteral("Set My Avatar | Error: Wrong Image Size"));
        QCOMPARE(t.h.desktop.texts(QStringLiteral("inform")),
                 QStringList{"The minimum image size should be 300 x 300 pixels"});
        // After the refusal nothing is loaded: no zoom or upload buttons, a null cut and no frame.
        for (QPushButton *b : {t.e->btn_maximize_my_avatar, t.e->btn_minimize_my_avatar, t.e->btn_upload_my_avatar})
            QVERIFY(!b->isVisible());
        QVERIFY(t.cut().isNull());
        QVERIFY(!t.e->frame().loaded());
    }

    void a_broken_file_changes_nothing_data()
    {
        // Four inputs that cannot be read as a picture: a third of a JPEG, its first two bytes,
        // text that is not a JPEG, and nothing at all.
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray jpeg = picture_jpeg(400, 400);
        QTest::newRow("truncated JPEG") << jpeg.left(jpeg.size() / 3);
        QTest::newRow("JPEG header only") << jpeg.left(2);
        QTest::newRow("not a picture") << QByteArray("GIF89a this is not it");
        QTest::newRow("empty") << QByteArray();
    }
    void a_broken_file_changes_nothing()
    {
        QFETCH(QByteArray, bytes);
        Editor t;
        // A good picture is loaded first so the test can see the broken one leave its title, cut
        // and upload button alone, with no work file written for it.
        t.load(QStringLiteral("good.jpg"), picture_jpeg(400, 400));
        const QString title = t.e->windowTitle();
        const QImage cut = t.cut();
        t.load(QStringLiteral("broken.jpg"), bytes);
        QCOMPARE(t.h.desktop.texts(QStringLiteral("inform")),
                 QStringList{"This file is not a JPEG picture that can be read:\nbroken.jpg"});
        QCOMPARE(t.e->windowTitle(), title);
        QCOMPARE(t.cut(), cut);
        QVERIFY(t.e->btn_upload_my_avatar->isVisible());
        QVERIFY(!QFile::exists(t.h.core().session.avatars_folder + QStringLiteral("broken.bmp")));
        // A cancelled dialog does nothing at all.
        QTest::mouseClick(t.e->btn_load_my_avatar, Qt::LeftButton);
        QCOMPARE(t.cut(), cut);
    }

    void the_upload_sends_the_file_it_wrote()
    {
        Editor t;
        // Connects only, so the upload request reaches the scripted server.
        QVERIFY(t.h.connect_only());
        // Noise compresses badly: the quality must come down to fit the server.
        t.load(QStringLiteral("noise.jpg"), picture_jpeg(600, 600, true));
        // The server is scripted to answer the upload with "1", which the test then expects to
        // leave the editor open.
        t.h.server.respond(QStringLiteral("qz_upload_avatar&"), QStringList{QStringLiteral("qz_upload_avatar_responce&1")});
        QTest::mouseClick(t.e->btn_upload_my_avatar, Qt::LeftButton);
        // The buttons go off as soon as Upload is clicked, before any answer arrives.
        QVERIFY(!t.e->pnl_set_my_avatar_buttons->isEnabled());
        const QString request = t.h.server.wait_for_request(QStringLiteral("qz_upload_avatar&"));
        const QString avatars = t.h.core().session.avatars_folder;
        // The saved JPEG is named after the login and is at most kMaxAvatarBytes.
        QFile file(avatars + QStringLiteral("anna.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray jpeg = file.readAll();
        QVERIFY(jpeg.size() <= kMaxAvatarBytes);
        // The request must equal the one built from the file's own bytes, so what is sent is
        // exactly what was written; its avatar tag decodes back to those bytes and its avatar_hash
        // is their MD5 digest.
        QCOMPARE(request, AccountHandlers::avatar_upload_request(QStringLiteral("anna"), jpeg));
        QVERIFY(request.startsWith(QStringLiteral("qz_upload_avatar&<player_name>anna</player_name><avatar>")));
        QCOMPARE(decode_avatar_text(tagged_value(request, u"avatar")), jpeg);
        QCOMPARE(tagged_value(request, u"avatar_hash"), md5_digest(jpeg));
        QVERIFY(request.endsWith(QStringLiteral("</avatar_hash>")));
        // The bmp work file holds the 300 x 300 cut.
        QCOMPARE(QImage(avatars + QStringLiteral("anna.bmp")).size(), QSize(300, 300));

        // Refused: the editor waits with its buttons off.
        QTest::qWait(50);
        QVERIFY(t.e->isVisible());
        QVERIFY(!t.e->pnl_set_my_avatar_buttons->isEnabled());
        // Accepted: it closes, and the mirrors show the saved file.
        t.h.server.send_line(QStringLiteral("qz_upload_avatar_responce&0"));
        QTRY_VERIFY(!t.e->isVisible());
        // The dashboard mirror now shows the saved JPEG file.
        QCOMPARE(t.h.windows().my_dashboard->img_my_avatar->file(), avatars + QStringLiteral("anna.jpg"));
        // Shown again, it starts afresh.
        QTest::mouseClick(t.h.windows().my_account->btn_set_my_avatar, Qt::LeftButton);
        // Reopened, the editor has its buttons back, no upload button and no cut.
        QVERIFY(t.e->pnl_set_my_avatar_buttons->isEnabled());
        QVERIFY(!t.e->btn_upload_my_avatar->isVisible());
        QVERIFY(t.cut().isNull());
    }
};

QTEST_MAIN(TestAvatarEditor)
#include "test_avatar_editor.moc"
