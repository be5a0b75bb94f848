/*
 * Exercises the options window and the core option state behind it. It covers the defaults when no
 * settings file exists, the Sound group of dk-roulette.ini written on close and read back by a
 * fresh client, how stored values are applied, the sound choices under different game states,
 * event sound sequences, the avatar mask and the folder buttons. Most tests use the shared
 * ClientHarness. Those that need a prepared home folder build an OwnClient after
 * write_sound_options has filled the file, since the options are read while the windows are made.
 * The recording sound service and the scripted desktop keep what was played and opened for the
 * checks.
 */
#include "client_harness.h"

#include "core/session/event_sounds.h"
#include "ui/account/my_account.h"
#include "ui/session/main_window.h"
#include "ui/session/options_window.h"
#include "ui/widgets/avatar_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

// A whole client over a home folder the test prepared (the options are read
// while the windows are made).
struct OwnClient {
    // The service pointers refer to members declared before client. They are therefore built
    // before it and, because members are destroyed in reverse order, they outlive it.
    explicit OwnClient(const QString &home)
    {
        ClientSettings settings;
        settings.home_dir = home;
        settings.time_scale = 0.01;
        ClientServices services;
        services.sound = &sound;
        services.machine_ids = &ids;
        services.desktop = &desktop;
        client = std::make_unique<Client>(settings, services);
    }
    Tf_options *options() { return client->windows().options; }

    RecordingSound sound;
    FixedMachineIds ids{QStringLiteral("B"), QStringLiteral("D")};
    test::ScriptedDesktop desktop;
    std::unique_ptr<Client> client;
};

// Writes the four values as strings under Sound/, in the order beep, sound on events, background,
// volume, so values needs at least four entries. sync puts them on disk before a client reads the
// file.
void write_sound_options(const QString &home, const QStringList &values)
{
    QSettings s(home + QStringLiteral("/dk-roulette.ini"), QSettings::IniFormat);
    const QStringList keys = {"Beep_On_Game_Events", "Sound_On_Game_Events", "Background_Sound", "Sound_Volume"};
    for (int i = 0; i < keys.size(); ++i)
        s.setValue(QStringLiteral("Sound/") + keys[i], values[i]);
    s.sync();
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults_without_a_file_and_nothing_written_until_closed()
    {
        test::ClientHarness h;
        Tf_options *o = h.windows().options;
        QVERIFY(o->ckb_beep_on_game_events->isChecked());
        QVERIFY(o->ckb_sound_on_game_events->isChecked());
        QVERIFY(!o->ckb_background_sound->isChecked());
        // 15000 is the default volume, and it reaches the sound service at start, not only the
        // slider.
        QCOMPARE(o->sound_volume_track_bar->value(), 15000);
        QCOMPARE(h.sound.volume, 15000);
        QCOMPARE(o->cmb_avatar_mask_mode->currentText(), QStringLiteral("Nop"));
        QCOMPARE(o->cmb_avatar_mask_mode->count(), 13);
        QVERIFY(h.sound.playing.isEmpty());
        // h.home() ends with a separator, unlike QTemporaryDir::path(), which is why the other
        // tests add '/' themselves.
        QVERIFY(!QFileInfo::exists(h.home() + QStringLiteral("dk-roulette.ini")));
    }

    void the_choices_survive_a_restart()
    {
        QTemporaryDir home;
        {
            OwnClient c(home.path());
            Tf_options *o = c.options();
            o->open();
            QVERIFY(QTest::qWaitForWindowExposed(o));
            o->ckb_beep_on_game_events->click();
            // Each click changes the core state at once; only closing the window writes the file.
            QVERIFY(!c.client->core().options.beep_on_game_events);
            o->ckb_background_sound->click();
            QVERIFY(c.client->core().options.background_sound);
            o->sound_volume_track_bar->setValue(40000);
            QCOMPARE(c.sound.volume, 40000);
            o->close();
            QSettings s(home.path() + QStringLiteral("/dk-roulette.ini"), QSettings::IniFormat);
            QCOMPARE(s.value(QStringLiteral("Sound/Beep_On_Game_Events")).toString(), QStringLiteral("0"));
            // This reads "0" though the box was never clicked: checking background unchecks it, as
            // the test on sound choices shows.
            QCOMPARE(s.value(QStringLiteral("Sound/Sound_On_Game_Events")).toString(), QStringLiteral("0"));
            QCOMPARE(s.value(QStringLiteral("Sound/Background_Sound")).toString(), QStringLiteral("1"));
            QCOMPARE(s.value(QStringLiteral("Sound/Sound_Volume")).toString(), QStringLiteral("40000"));
        }
        // A new client over the same folder reads the file back while its windows are made. With
        // background on, it starts background.wav right away.
        OwnClient again(home.path());
        Tf_options *o = again.options();
        QVERIFY(!o->ckb_beep_on_game_events->isChecked());
        QVERIFY(!o->ckb_sound_on_game_events->isChecked());
        QVERIFY(o->ckb_background_sound->isChecked());
        QCOMPARE(o->sound_volume_track_bar->value(), 40000);
        QCOMPARE(again.sound.volume, 40000);
        QVERIFY(again.sound.playing.endsWith(QStringLiteral("/background.wav")));
        QVERIFY(!again.client->core().options.beep_on_game_events);
    }

    // Each row gives the four stored strings and what the window and core must then show. Stored
    // values are applied as clicks, so in "background stored" the background turns sound off even
    // though "1" was stored for it. Values other than "0" and "1" leave the defaults, and a volume
    // above 65535 is clamped to 65535.
    void stored_values_apply_as_clicks_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("beep_on");
        QTest::addColumn<bool>("sound_on");
        QTest::addColumn<bool>("background_on");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("playing");
        QTest::newRow("background stored") << QStringList{"1", "1", "1", "20000"} << true << false << true << 20000
                                           << "background.wav";
        QTest::newRow("all off") << QStringList{"0", "0", "0", "0"} << false << false << false << 0 << "";
        QTest::newRow("odd values keep the design")
            << QStringList{"yes", "2", "on", "loud"} << true << true << false << 15000 << "";
        QTest::newRow("volume clamped") << QStringList{"1", "1", "0", "99999"} << true << true << false << 65535 << "";
    }
    void stored_values_apply_as_clicks()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, beep_on);
        QFETCH(bool, sound_on);
        QFETCH(bool, background_on);
        QFETCH(int, volume);
        QFETCH(QString, playing);
        QTemporaryDir home;
        write_sound_options(home.path(), stored);
        OwnClient c(home.path());
        Tf_options *o = c.options();
        QCOMPARE(o->ckb_beep_on_game_events->isChecked(), beep_on);
        QCOMPARE(o->ckb_sound_on_game_events->isChecked(), sound_on);
        QCOMPARE(o->ckb_background_sound->isChecked(), background_on);
        QCOMPARE(o->sound_volume_track_bar->value(), volume);
        // Takes the last path segment of what is playing, which is empty when nothing plays.
        QCOMPARE(c.sound.playing.section(u'/', -1), playing);
        const OptionsState &state = c.client->core().options;
        QCOMPARE(state.beep_on_game_events, beep_on);
        QCOMPARE(state.sound_on_game_events, sound_on);
        QCOMPARE(state.background_sound, background_on);
    }

    void checking_sound_plays_what_fits_the_game_and_unchecks_background()
    {
        test::ClientHarness h;
        Tf_options *o = h.windows().options;
        GameState &g = h.core().game;
        // With every room at "1", round phase 1 and bets confirmed, checking sound picks
        // after_bets_confirmed.wav.
        for (int r = 0; r < kRoomCount; ++r)
            g.room(r).room_state = QStringLiteral("1");
        g.round_phase = 1;
        h.core().bets.bets_state = BetsState::Confirmed;
        // Sound starts checked, so checking background unchecks it and plays background.wav.
        // Checking sound in turn unchecks background.
        o->ckb_background_sound->click();
        QVERIFY(!o->ckb_sound_on_game_events->isChecked());
        QCOMPARE(h.sound.events.last(), QStringLiteral("play background.wav"));
        h.sound.events.clear();
        o->ckb_sound_on_game_events->click();
        QVERIFY(!o->ckb_background_sound->isChecked());
        QCOMPARE(h.sound.events.last(), QStringLiteral("play after_bets_confirmed.wav"));
        QVERIFY(h.sound.playing.endsWith(QStringLiteral("after_bets_confirmed.wav")));
        // Unchecking stops the sound.
        o->ckb_sound_on_game_events->click();
        QVERIFY(h.sound.playing.isEmpty());
        // A room selling tickets wins over everything.
        g.room(R5).room_state = QStringLiteral("0");
        o->ckb_sound_on_game_events->click();
        QCOMPARE(h.sound.events.last(), QStringLiteral("play before_game.wav"));
    }

    void event_sounds_follow_the_options()
    {
        test::ClientHarness h;
        h.sound.events.clear();
        // With the beep argument true the service records beep, stop, play; with false, only stop
        // and play. After both boxes are clicked off, nothing is recorded.
        play_event_sound(h.core(), sound_files::round_start, true);
        QCOMPARE(h.sound.events, (QStringList{"beep", "stop", "play round_start.wav"}));
        h.sound.events.clear();
        play_event_sound(h.core(), sound_files::before_game, false);
        QCOMPARE(h.sound.events, (QStringList{"stop", "play before_game.wav"}));
        h.windows().options->ckb_beep_on_game_events->click();
        h.windows().options->ckb_sound_on_game_events->click();
        h.sound.events.clear();
        play_event_sound(h.core(), sound_files::win_on_round, true);
        QVERIFY(h.sound.events.isEmpty());
        // A sound file that is missing plays nothing.
        set_sound_on_game_events(h.core(), false);
        // Here sound is turned on in the state directly while beep stays off. With round_stop.wav
        // removed from the home folder, only the stop is recorded and nothing plays.
        QFile::remove(h.home() + QStringLiteral("round_stop.wav"));
        set_beep_on_game_events(h.core(), false);
        h.core().options.sound_on_game_events = true;
        h.sound.events.clear();
        play_event_sound(h.core(), sound_files::round_stop, true);
        QCOMPARE(h.sound.events, QStringList{"stop"});
    }

    void the_mask_reaches_every_avatar_overlay()
    {
        test::ClientHarness h;
        Tf_options *o = h.windows().options;
        // An overlay made after start by another window is covered too.
        auto *late = new AvatarImage(QStringLiteral("img_late_player"), h.windows().main);
        // Both overlays are made under the main window after start. The one named img_late_player
        // follows the mask, while the one named portrait keeps Nop.
        auto *other = new AvatarImage(QStringLiteral("portrait"), h.windows().main);
        o->cmb_avatar_mask_mode->setCurrentText(QStringLiteral("Black"));
        QCOMPARE(h.core().options.mask_mode, MaskMode::Black);
        QCOMPARE(o->avatar_mask_img_my_avatar->pen_mode(), MaskMode::Black);
        QCOMPARE(late->shape()->pen_mode(), MaskMode::Black);
        QCOMPARE(h.windows().my_account->img_my_avatar->shape()->pen_mode(), MaskMode::Black);
        QCOMPARE(other->shape()->pen_mode(), MaskMode::Nop);

        // Black turns the pattern over a picture black; Nop leaves it be.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QImage masked = picture;
        // On a white 16x16 picture with the rectangle form, Black turns pixel (0,0) black, while
        // Nop leaves every pixel as it was.
        AvatarShape::apply(masked, MaskMode::Black, AvatarShape::Form::Rectangle);
        QCOMPARE(masked.pixelColor(0, 0), QColor(Qt::black));
        QImage untouched = picture;
        AvatarShape::apply(untouched, MaskMode::Nop, AvatarShape::Form::Rectangle);
        QCOMPARE(untouched, picture);
        // Switching back to Nop reaches the late overlay too.
        o->cmb_avatar_mask_mode->setCurrentText(QStringLiteral("Nop"));
        QCOMPARE(late->shape()->pen_mode(), MaskMode::Nop);
    }

    void the_folder_shortcuts_open_the_folders()
    {
        test::ClientHarness h;
        Tf_options *o = h.windows().options;
        // The scripted desktop keeps each folder request in click order: avatars first, then logs.
        QTest::mouseClick(o->btn_show_avatars, Qt::LeftButton);
        QTest::mouseClick(o->btn_show_game_logs, Qt::LeftButton);
        QCOMPARE(h.desktop.texts(QStringLiteral("folder")),
                 (QStringList{h.home() + QStringLiteral("avatars/"), h.home() + QStringLiteral("logs/")}));
    }
};

QTEST_MAIN(TestOptions)
#include "test_options.moc"
