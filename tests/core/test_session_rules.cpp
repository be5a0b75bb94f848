/*
 * Checks session rules as plain functions on small state objects: the withdrawable balance, the
 * per-field text filters, cleaning of machine ids, the choice of game sound, and the options file.
 * It also covers the local and shipped files, the stored serial number, and the login and account
 * request lines. File tests work inside QTemporaryDir folders. The request tests build the
 * expected '&'- and '^'-separated lines from the same inputs and compare them whole.
 */
#include "core/account/account_handlers.h"
#include "core/account/avatar_codec.h"
#include "core/account/field_rules.h"
#include "core/game/game_state.h"
#include "core/session/event_sounds.h"
#include "core/session/local_files.h"
#include "core/session/machine_ids.h"
#include "core/session/options_store.h"
#include "core/session/session_handlers.h"
#include "core/session/session_state.h"
#include "core/table/bets_state.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

class TestSessionRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The balances are whatever the server wrote: none may make the
    // withdrawable whole tokens undefined.
    void withdrawable_balance_of_hostile_balances_data()
    {
        QTest::addColumn<double>("winnings");
        QTest::addColumn<double>("referrals");
        QTest::addColumn<qint64>("withdrawable");
        // 12.75 + 1.5 = 14.25 gives 14 whole tokens. Out-of-range sums are held at
        // ±9,000,000,000,000,000,000, infinity counts as the top, and NaN (even plus 3) gives 0.
        QTest::newRow("ordinary") << 12.75 << 1.5 << qint64(14);
        QTest::newRow("past 64 bits") << 1e20 << 0.0 << qint64(9'000'000'000'000'000'000);
        QTest::newRow("far below") << -1e300 << 0.0 << qint64(-9'000'000'000'000'000'000);
        QTest::newRow("infinite") << qInf() << 0.0 << qint64(9'000'000'000'000'000'000);
        QTest::newRow("not a number") << qQNaN() << 3.0 << qint64(0);
    }
    void withdrawable_balance_of_hostile_balances()
    {
        QFETCH(double, winnings);
        QFETCH(double, referrals);
        dk::SessionState s;
        s.winnings_balance = winnings;
        s.referrals_balance = referrals;
        // QTEST fetches the "withdrawable" column itself and compares it with the result.
        QTEST(s.withdrawable_balance(), "withdrawable");
    }

    void change_rules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Player names are lower-cased, lose blanks, hyphens, & and ^, and are cut to 13
        // characters. Passwords keep case but lose blanks, backticks, braces and ~. Email loses
        // blanks, angle brackets and /. Notes lose & but keep blanks, and turn each CRLF or LF
        // into one blank. Referral codes are lower-cased but keep blank, hyphen and backtick. The
        // login password is kept as typed.
        QTest::newRow("name lower case, no blank or hyphen") << int(FieldKind::PlayerName) << "Jo Hn-D&o^e" << "johndoe";
        QTest::newRow("name cut at 13") << int(FieldKind::PlayerName) << "abcdefghijklmnop" << "abcdefghijklm";
        QTest::newRow("password keeps case") << int(FieldKind::Password) << "Pa ss`{}~w" << "Passw";
        QTest::newRow("email") << int(FieldKind::Email) << "a b<c>@x/y.org" << "abc@xy.org";
        QTest::newRow("note keeps blanks") << int(FieldKind::Note) << "two  words & more" << "two  words  more";
        QTest::newRow("note joins pasted lines") << int(FieldKind::Note) << "one\r\ntwo\nthree" << "one two three";
        QTest::newRow("referral lets blank hyphen backtick pass") << int(FieldKind::ReferralCode) << "Bo b-`&{x}"
                                                                   << "bo b-`x";
        QTest::newRow("login password keeps everything") << int(FieldKind::LoginPassword) << "a&b c" << "a&b c";
    }
    void change_rules()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(apply_change_rule(FieldKind(kind), typed), kept);
    }

    void key_filters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("passed");
        // Hyphen is refused in names only among these kinds. The backtick passes only for referral
        // codes and login passwords. The login filter lets control characters 1 and 127 through.
        QTest::newRow("name") << int(FieldKind::PlayerName) << " &-/<>^`{}~" << "aZ9_.@'";
        QTest::newRow("password") << int(FieldKind::Password) << " &/<>^`{}~" << "-aZ9";
        QTest::newRow("note") << int(FieldKind::Note) << "&/<>^`{}~" << " -a";
        QTest::newRow("referral") << int(FieldKind::ReferralCode) << "&/<>^{}~" << " -`a";
        QTest::newRow("login") << int(FieldKind::LoginPassword) << "&/<>^{}~" << " `-\x01\x7f";
    }
    void key_filters()
    {
        QFETCH(int, kind);
        QFETCH(QString, refused);
        QFETCH(QString, passed);
        for (QChar c : refused)
            QVERIFY2(refuses_key(FieldKind(kind), c), qPrintable(QString(c)));
        for (QChar c : passed)
            QVERIFY2(!refuses_key(FieldKind(kind), c), qPrintable(QString(c)));
        // Control keys such as Backspace always pass.
        QVERIFY(!refuses_key(FieldKind(kind), QChar(8)));
    }

    void machine_ids_lose_their_blanks_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("sent");
        // Blanks are removed anywhere in the id, and a result with nothing left becomes "`". The
        // 49-character row checks that an id of that length comes back unchanged.
        QTest::newRow("groups") << "AB 12  CD" << "AB12CD";
        QTest::newRow("blanks only") << "    " << "`";
        QTest::newRow("nothing") << "" << "`";
        QTest::newRow("49 stays 49") << QString(49, u'x') << QString(49, u'x');
    }
    void machine_ids_lose_their_blanks()
    {
        QFETCH(QString, raw);
        QFETCH(QString, sent);
        QCOMPARE(clean_machine_id(raw), sent);
    }

    void fitting_game_sound_data()
    {
        // States run r0, r5, r10, r25, r100. Going by the row names, bets 0 means none, 1
        // confirmed and 2 unconfirmed, and win 1 means won and 2 lost.
        QTest::addColumn<QStringList>("states"); // r0 r5 r10 r25 r100
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("bets");
        QTest::addColumn<int>("win");
        QTest::addColumn<QString>("sound");
        const QStringList running = {"1", "1", "1", "1", "1"};
        // A room still selling tickets ("0") gives the pre-game sound even while a round is open.
        QTest::newRow("tickets on sale") << QStringList{"2", "0", "1", "1", "1"} << 1 << 1 << 0 << "before_game.wav";
        // With every room at "2" or "3" and no round phase, the after-game sound plays.
        QTest::newRow("all over between rounds") << QStringList{"2", "3", "2", "2", "3"} << 0 << 0 << 0 << "after_game.wav";
        QTest::newRow("bets open, none") << running << 1 << 0 << 0 << "round_start.wav";
        QTest::newRow("bets open, unconfirmed") << running << 1 << 2 << 0 << "round_start.wav";
        QTest::newRow("bets confirmed") << running << 1 << 1 << 0 << "after_bets_confirmed.wav";
        // In phase 2 a win picks "win_on_round", even on the last round of an ended game.
        // Otherwise the phase gives round_stop.wav.
        QTest::newRow("closed, won") << running << 2 << 1 << 1 << "win_on_round";
        QTest::newRow("closed, no win yet") << running << 2 << 1 << 0 << "round_stop.wav";
        QTest::newRow("closed, lost") << running << 2 << 1 << 2 << "round_stop.wav";
        QTest::newRow("last round of an ended game") << QStringList{"2", "2", "2", "2", "2"} << 2 << 0 << 1
                                                     << "win_on_round";
        // Running rooms with no round yet, or no loaded states at all, give no sound.
        QTest::newRow("running, no round yet") << running << 0 << 0 << 0 << "";
        QTest::newRow("nothing loaded") << QStringList{"", "", "", "", ""} << 0 << 0 << 0 << "";
    }
    void fitting_game_sound()
    {
        QFETCH(QStringList, states);
        QFETCH(int, phase);
        QFETCH(int, bets);
        QFETCH(int, win);
        QFETCH(QString, sound);
        GameState g;
        // Gives each of the kRoomCount rooms its state from the row.
        for (int r = 0; r < kRoomCount; ++r)
            g.room(r).room_state = states[r];
        g.round_phase = phase;
        g.round_win_status = win;
        QCOMPARE(dk::fitting_game_sound(g, bets), sound);
    }

    void options_file_values_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("beep"); // -1 absent (form default), 0, 1
        QTest::addColumn<int>("volume");
        // A missing or unparsable beep ("true") leaves the optional empty. The volume falls back
        // to 15000 when missing or not a whole number ("12ab"), and a negative volume is raised to
        // 0.
        QTest::newRow("no keys") << "[Sound]\n" << 1 << 15000;
        QTest::newRow("off") << "[Sound]\nBeep_On_Game_Events=0\nSound_Volume=0\n" << 0 << 0;
        QTest::newRow("odd") << "[Sound]\nBeep_On_Game_Events=true\nSound_Volume=12ab\n" << -1 << 15000;
        QTest::newRow("negative volume") << "[Sound]\nSound_Volume=-5\n" << 1 << 0;
    }
    void options_file_values()
    {
        QFETCH(QString, content);
        QFETCH(int, beep);
        QFETCH(int, volume);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/o.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
        f.close();
        const StoredOptions o = read_options(file);
        QCOMPARE(o.beep_on_game_events.has_value() ? int(*o.beep_on_game_events) : -1, beep);
        QCOMPARE(o.sound_volume, volume);
    }

    void the_application_folder()
    {
        QTemporaryDir home, data;
        // The home folder wins when given, and the result gets a trailing '/'.
        QCOMPARE(resolve_application_folder(home.path(), data.path()), home.path() + u'/');
        // Without a home folder: the user's data folder, never the program's.
        QCOMPARE(resolve_application_folder({}, data.path()), data.path() + u'/');
        // set_local_files derives the settings, options, logs and avatars paths from the folder.
        // make_local_folders then creates the folders.
        SessionState s;
        set_local_files(s, home.path());
        QCOMPARE(s.settings_file, home.path() + QStringLiteral("/dk-roulette.qz"));
        QCOMPARE(s.options_file, home.path() + QStringLiteral("/dk-roulette.ini"));
        QCOMPARE(s.logs_folder, home.path() + QStringLiteral("/logs/"));
        QCOMPARE(s.avatars_folder, home.path() + QStringLiteral("/avatars/"));
        QVERIFY(make_local_folders(s));
        QVERIFY(QFileInfo(s.avatars_folder).isDir());
    }

    void shipped_files_are_copied_only_when_missing()
    {
        QTemporaryDir from, to;
        // Every shipped sound and picture is written into the source folder, with its own name as
        // content.
        for (const QString &f : shipped_sound_files() + shipped_picture_files()) {
            QFile file(from.path() + u'/' + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(f.toUtf8());
        }
        // A file the player already has in the target must survive the copy.
        QFile mine(to.path() + QStringLiteral("/dpa.jpg"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the player's own");
        mine.close();
        // The return value counts the files copied. The existing dpa.jpg is neither overwritten
        // nor counted, and a second run copies nothing.
        QCOMPARE(install_missing_files(from.path(), to.path()), 10);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("the player's own"));
        QCOMPARE(install_missing_files(from.path(), to.path()), 0);
    }

    void an_installed_program_takes_its_shipped_files_from_the_prefix()
    {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        const QString bin = prefix.path() + QStringLiteral("/bin");
        // With the program in <prefix>/bin, shipped files come from the built-in ":/assets"
        // resources. Once <prefix>/share/dk-roulette holds the first shipped sound, that folder is
        // used instead.
        QCOMPARE(shipped_files_folder(bin), QStringLiteral(":/assets"));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/dk-roulette")));
        QFile sound(prefix.path() + QStringLiteral("/share/dk-roulette/") + shipped_sound_files().first());
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.close();
        QCOMPARE(shipped_files_folder(bin), prefix.path() + QStringLiteral("/share/dk-roulette"));
    }

    void the_serial_number_round_trip()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/dk-roulette.qz");
        // A missing settings file reads as an empty serial number. After a write, the INI file
        // holds a single group, PLAYER.
        QCOMPARE(read_serial_number(file), QString());
        QVERIFY(write_serial_number(file, QStringLiteral("SN-00AA-1")));
        QCOMPARE(read_serial_number(file), QStringLiteral("SN-00AA-1"));
        QSettings s(file, QSettings::IniFormat);
        QCOMPARE(s.childGroups(), QStringList{"PLAYER"});
    }

    void the_login_request_carries_the_digest()
    {
        SessionState s;
        s.serial_number = QStringLiteral("SN-1");
        s.my_password = QStringLiteral("pässwort");
        s.machine_id_bios = QStringLiteral("B1");
        s.machine_id_disk = QStringLiteral("`");
        // The line is "qz_user_login&", then the serial, the MD5 digest of the password, the BIOS
        // id, the disk id and 1, each followed by '^'.
        const QString line = SessionHandlers::login_request(s);
        // The digest of the code-page bytes, not of UTF-8.
        QCOMPARE(line, QStringLiteral("qz_user_login&SN-1^") + md5_digest("p\xe4sswort") + QStringLiteral("^B1^`^1^"));
        // The plain password never appears in the line.
        QVERIFY(!line.contains(s.my_password));
    }

    void the_account_request_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("my_email");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected_tail");
        // In the tail, an empty email becomes "`". The next flag is "-1" when the email is empty
        // or unchanged and "0" when it changed. Then come the digest, the note ("`" when blank),
        // the referral code only when registering ("`" on update), and the two machine ids.
        QTest::newRow("register, empty email and note")
            << "register" << "" << "" << "   " << "^`^-1^DIGEST^`^ref^B^D^";
        QTest::newRow("update, unchanged email, two words")
            << "update" << "a@x.org" << "a@x.org" << "two words" << "^a@x.org^-1^DIGEST^two words^`^B^D^";
        QTest::newRow("update, changed email") << "update" << "b@x.org" << "a@x.org" << "" << "^b@x.org^0^DIGEST^`^`^B^D^";
    }
    void the_account_request()
    {
        QFETCH(QString, mode);
        QFETCH(QString, email);
        QFETCH(QString, my_email);
        QFETCH(QString, note);
        QFETCH(QString, expected_tail);
        AccountForm form;
        form.mode = mode;
        form.serial_number = QStringLiteral("SN-3");
        form.player_name = QStringLiteral("kim");
        form.name_locked = mode == u"update";
        form.email = email;
        form.my_email = my_email;
        form.password = QStringLiteral("a long password 16");
        form.note = note;
        form.referral_code = QStringLiteral("ref");
        form.machine_id_bios = QStringLiteral("B");
        form.machine_id_disk = QStringLiteral("D");
        // The head holds the mode, the serial ("`" when registering), the name, and "-1" when the
        // name is locked or "0" otherwise.
        const QString head = QStringLiteral("qz_update_register_my_account&") + mode + u'^' +
                             (mode == u"register" ? QStringLiteral("`") : QStringLiteral("SN-3")) +
                             QStringLiteral("^kim^") + (mode == u"update" ? QStringLiteral("-1") : QStringLiteral("0"));
        // Puts the real digest into the DIGEST placeholder of each row.
        expected_tail.replace(QStringLiteral("DIGEST"), md5_digest("a long password 16"));
        QCOMPARE(AccountHandlers::account_request(form), head + expected_tail);
        // md5_digest yields 32 characters, the hex form of MD5's 16 bytes.
        QCOMPARE(md5_digest("a long password 16").size(), 32);
    }
};

QTEST_GUILESS_MAIN(TestSessionRules)
#include "test_session_rules.moc"
