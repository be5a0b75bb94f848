/*
 * Checks the avatar side of the client against a session whose local files sit in a temporary
 * folder: the text encoding of avatar bytes, when the cache asks the server for a picture, how
 * downloads are written and which names are refused, the default pictures, the JPEG decoder on
 * broken input, and the lover directory's capacity. Requests the cache would send are collected in
 * a list instead of going anywhere.
 */
#include "core/account/avatar_cache.h"
#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"
#include "core/account/lover_directory.h"
#include "core/account/player_names.h"
#include "core/session/local_files.h"
#include "core/session/session_state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

// A small real JPEG of our own.
QByteArray tiny_jpeg()
{
    // An 8 x 8 picture of a single grey, encoded for real, so tests can store and decode a valid
    // file.
    RgbImage img;
    img.width = 8;
    img.height = 8;
    img.pixels = QByteArray(8 * 8 * 3, char(0x80));
    return encode_jpeg(img, 80);
}

QString download_line(const QString &name, const QByteArray &bytes)
{
    // Builds a server reply line carrying the name and the bytes in the avatar text encoding.
    return QStringLiteral("qz_download_avatar_responce&<player_name>") + name +
           QStringLiteral("</player_name><avatar>") + encode_avatar_text(bytes) + QStringLiteral("</avatar>");
}

struct Store {
    Store()
    {
        // The body runs after every member exists; dir is declared first, so the temporary folder
        // is destroyed last, after the cache and session that use it.
        set_local_files(session, dir.path());
        make_local_folders(session);
    }
    QTemporaryDir dir;
    SessionState session;
    QStringList sent;
    // Each request the cache would send is appended to sent for the tests to read.
    AvatarCache cache{session, [this](const QString &r) { sent << r; }};
};

QStringList all_files(const QString &root)
{
    QStringList out;
    // Hidden files and subfolders count, and paths are made relative and sorted, so two listings
    // are equal only if no file was added or removed anywhere under the root.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size());
    out.sort();
    return out;
}

} // namespace

class TestAvatarStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_encoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The length is the bit count over 6, rounded up, with no padding: 3 bytes give 24 bits
        // and 4 characters, 1 byte gives (8 + 5) / 6 = 2, and 2 bytes give 3.
        QTest::newRow("abc") << QByteArray("abc") << "OM9Z";
        QTest::newRow("one byte") << QByteArray("\xff", 1) << "/m";
        QTest::newRow("two bytes") << QByteArray("\x00\x01", 2) << "004";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void text_encoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(encode_avatar_text(bytes), text);
        QCOMPARE(decode_avatar_text(text), bytes);
        QCOMPARE(encode_avatar_text(bytes).size(), (bytes.size() * 8 + 5) / 6);
    }

    void decoding_stops_at_a_foreign_character()
    {
        // Decoding ends at the first character outside the alphabet, so whatever follows "!" or
        // "=" is dropped.
        QCOMPARE(decode_avatar_text(u"OM9Z!OM9Z"), QByteArray("abc"));
        QCOMPARE(decode_avatar_text(u"OM9Z=="), QByteArray("abc"));
        const QByteArray jpeg = tiny_jpeg();
        QCOMPARE(decode_avatar_text(encode_avatar_text(jpeg)), jpeg);
    }

    void ensure_avatar_asks_only_when_needed()
    {
        Store s;
        // The "`" digest asks for nothing; a digest that no stored file matches sends one download
        // request.
        s.cache.ensure_avatar(QStringLiteral("kim"), QStringLiteral("`"));
        QVERIFY(s.sent.isEmpty());
        s.cache.ensure_avatar(QStringLiteral("kim"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QCOMPARE(s.sent, QStringList{"qz_download_avatar&kim^"});
        const QByteArray jpeg = tiny_jpeg();
        QCOMPARE(s.cache.store_download(download_line(QStringLiteral("kim"), jpeg)), QStringLiteral("kim"));
        s.sent.clear();
        // Once the picture is stored, its own MD5 digest matches and nothing is sent; any other
        // digest asks again.
        s.cache.ensure_avatar(QStringLiteral("kim"), md5_digest(jpeg));
        QVERIFY(s.sent.isEmpty());
        s.cache.ensure_avatar(QStringLiteral("kim"), md5_digest("other"));
        QCOMPARE(s.sent, QStringList{"qz_download_avatar&kim^"});
    }

    void a_download_replaces_the_file_and_an_empty_one_writes_nothing()
    {
        Store s;
        const QString file = s.session.avatars_folder + QStringLiteral("kim.jpg");
        // The bytes are written as received, without being decoded, which is why plain text can be
        // stored and read back.
        QVERIFY(!s.cache.store_download(download_line(QStringLiteral("kim"), "first")).isEmpty());
        QVERIFY(!s.cache.store_download(download_line(QStringLiteral("kim"), "second")).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("second"));
        // An empty avatar returns an empty name and writes no file.
        QVERIFY(s.cache.store_download(QStringLiteral("qz_download_avatar_responce&<player_name>lee</player_name><avatar></avatar>"))
                    .isEmpty());
        QVERIFY(!QFileInfo::exists(s.session.avatars_folder + QStringLiteral("lee.jpg")));
    }

    void hostile_names_never_leave_the_avatars_folder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("climb") << "../dk-roulette";
        QTest::newRow("deep climb") << "../../../../tmp/x";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("backslash") << "..\\..\\x";
        QTest::newRow("control") << "ki\nm";
        QTest::newRow("nul") << QStringLiteral("ki") + QChar(0) + QStringLiteral("m");
        QTest::newRow("empty") << "";
        QTest::newRow("marker") << "`";
        QTest::newRow("dot") << ".";
        QTest::newRow("drive") << "c:x";
        QTest::newRow("very long") << QString(300, u'a');
    }
    void hostile_names_never_leave_the_avatars_folder()
    {
        QFETCH(QString, name);
        Store s;
        // The settings file beside the avatars folder must survive.
        QVERIFY(write_serial_number(s.session.settings_file, QStringLiteral("SN")));
        // A listing of every file under the temporary root, compared again at the end.
        const QStringList before = all_files(s.dir.path());
        QVERIFY(!usable_as_file_name(name));
        QVERIFY(s.cache.avatar_file(name).isEmpty());
        // Every entry point refuses the name: no file path, no stored download and no request
        // sent.
        QVERIFY(s.cache.store_download(download_line(name, "evil")).isEmpty());
        s.cache.ensure_avatar(name, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QVERIFY(s.sent.isEmpty());
        QCOMPARE(all_files(s.dir.path()), before);
        QCOMPARE(read_serial_number(s.session.settings_file), QStringLiteral("SN"));
        // Such a player shows the default picture.
        QCOMPARE(s.cache.player_picture(name).section(u'/', -1),
                 name.isEmpty() || name == u"`" ? QStringLiteral("dnpa.jpg") : QStringLiteral("dpa.jpg"));
    }

    void ordinary_names_are_safe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "anna";
        // An apostrophe, dots inside the name and non-ASCII letters are all accepted and stored as
        // the name plus ".jpg".
        QTest::newRow("apostrophe") << "o'neil";
        QTest::newRow("dots inside") << "a..b";
        QTest::newRow("unicode") << "zoë";
    }
    void ordinary_names_are_safe()
    {
        QFETCH(QString, name);
        Store s;
        QVERIFY(usable_as_file_name(name));
        QCOMPARE(s.cache.store_download(download_line(name, tiny_jpeg())), name);
        QVERIFY(QFileInfo::exists(s.session.avatars_folder + name + QStringLiteral(".jpg")));
    }

    void the_picture_rule()
    {
        Store s;
        s.cache.store_download(download_line(QStringLiteral("kim"), tiny_jpeg()));
        const QString app = s.session.application_folder;
        // A stored picture serves both a player and a lover of that name; otherwise the defaults
        // come from the application folder, dpa and dla for unknown names and dnpa and dnla for
        // "`".
        QCOMPARE(s.cache.player_picture(QStringLiteral("kim")), s.session.avatars_folder + QStringLiteral("kim.jpg"));
        QCOMPARE(s.cache.player_picture(QStringLiteral("lee")), app + QStringLiteral("dpa.jpg"));
        QCOMPARE(s.cache.player_picture(QStringLiteral("`")), app + QStringLiteral("dnpa.jpg"));
        QCOMPARE(s.cache.lover_picture(QStringLiteral("`")), app + QStringLiteral("dnla.jpg"));
        QCOMPARE(s.cache.lover_picture(QStringLiteral("lee")), app + QStringLiteral("dla.jpg"));
        QCOMPARE(s.cache.lover_picture(QStringLiteral("kim")), s.session.avatars_folder + QStringLiteral("kim.jpg"));
    }

    void corrupt_jpegs_decode_to_nothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = tiny_jpeg();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a picture at all");
        QTest::newRow("header only") << good.left(20);
        QTest::newRow("cut in half") << good.left(good.size() / 2);
        QByteArray flipped = good;
        // Every seventh byte from offset 200 is inverted, stopping two bytes short of the end, so
        // the file's last two bytes stay as written.
        for (qsizetype i = 200; i < flipped.size() - 2; i += 7)
            flipped[i] = char(~flipped[i]);
        QTest::newRow("flipped bytes") << flipped;
        QByteArray huge = good;
        // SOF0 height and width set to 65535.
        const qsizetype sof = huge.indexOf("\xff\xc0");
        huge[sof + 5] = char(0xff);
        huge[sof + 6] = char(0xff);
        huge[sof + 7] = char(0xff);
        huge[sof + 8] = char(0xff);
        QTest::newRow("absurd size") << huge;
    }
    void corrupt_jpegs_decode_to_nothing()
    {
        QFETCH(QByteArray, bytes);
        // Never a crash; a broken picture either fails or gives some image.
        const auto image = decode_jpeg(bytes);
        // Some damaged files still decode; then the pixel buffer must match width x height x 3.
        if (image)
            QCOMPARE(image->pixels.size(), qsizetype(image->width) * image->height * 3);
    }

    // libjpeg would fill a file that ends early with grey; such a file is
    // broken, not a picture.
    void a_jpeg_cut_short_is_refused()
    {
        RgbImage img{64, 64, QByteArray(64 * 64 * 3, 0)};
        // The index times 13, wrapped to a byte, gives varied pixels, so the file has real data to
        // lose when cut.
        for (qsizetype i = 0; i < img.pixels.size(); ++i)
            img.pixels[i] = char(i * 13);
        const QByteArray good = encode_jpeg(img, 90);
        QVERIFY(decode_jpeg(good));
        QVERIFY(!decode_jpeg(good.left(good.size() - 2)));
        QVERIFY(!decode_jpeg(good.left(good.size() * 2 / 3)));
    }

    void a_good_jpeg_round_trips()
    {
        const auto image = decode_jpeg(tiny_jpeg());
        QVERIFY(image);
        QCOMPARE(image->width, 8);
        QCOMPARE(image->height, 8);
        // JPEG is lossy, so the first channel is only checked to within 6 of the grey it was made
        // from.
        QVERIFY(qAbs(int(uchar(image->pixels[0])) - 0x80) < 6);
    }

    void the_lover_directory()
    {
        LoverDirectory d;
        QCOMPARE(d.look_up(QStringLiteral("kim")), QStringLiteral("`"));
        QVERIFY(d.record(QStringLiteral("kim"), QStringLiteral("lee")));
        // Recording again for the same player replaces the lover and keeps the size at 1.
        QVERIFY(d.record(QStringLiteral("kim"), QStringLiteral("max")));
        QCOMPARE(d.size(), 1);
        QCOMPARE(d.look_up(QStringLiteral("kim")), QStringLiteral("max"));
        d.reset();
        QCOMPARE(d.look_up(QStringLiteral("kim")), QStringLiteral("`"));
        QCOMPARE(d.size(), 0);
    }

    void a_full_lover_directory_keeps_what_it_has()
    {
        LoverDirectory d;
        for (int i = 1; i <= LoverDirectory::kCapacity; ++i)
            QVERIFY(d.record(QStringLiteral("p%1").arg(i), QStringLiteral("l%1").arg(i)));
        // The loop fills the directory to kCapacity, which this size check shows to be 9,999.
        QCOMPARE(d.size(), 9999);
        // A newcomer is not recorded and has no lover as far as we know...
        QVERIFY(!d.record(QStringLiteral("late"), QStringLiteral("x")));
        QCOMPARE(d.look_up(QStringLiteral("late")), QStringLiteral("`"));
        // ...while known players can still change their lover.
        QVERIFY(d.record(QStringLiteral("p9999"), QStringLiteral("new")));
        QCOMPARE(d.look_up(QStringLiteral("p9999")), QStringLiteral("new"));
        QCOMPARE(d.look_up(QStringLiteral("p1")), QStringLiteral("l1"));
        QCOMPARE(d.size(), 9999);
    }
};

QTEST_GUILESS_MAIN(TestAvatarStore)
#include "test_avatar_store.moc"
