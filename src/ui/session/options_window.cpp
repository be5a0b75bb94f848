/*
 * Runs the options dialog, with Sound, Masks and Other tabs. Each widget change goes through a
 * setter on the core. The core's OptionsState then signals changed or mask_mode_changed, and
 * show_options or apply_mask copies the state back into the widgets with their signals blocked, so
 * the echo does not loop. The constructor reads the stored options file and applies it as clicks
 * would be. done() writes the options back on every accept or reject. apply_mask also sets the
 * mode on the avatar shapes of several other windows.
 */
#include "ui/session/options_window.h"

#include "core/session/client_core.h"
#include "core/session/event_sounds.h"
#include "core/session/options_store.h"
#include "ui/account/my_account.h"
#include "ui/admin/games.h"
#include "ui/game/show_avatar.h"
#include "ui/game/show_avatars.h"
#include "ui/session/main_window.h"
#include "ui/table/roulette_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/desktop.h"
#include "ui/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {

Tf_options::Tf_options(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_options"));
    setWindowTitle(QStringLiteral("Options"));
    pgc_options = new QTabWidget(this);
    pgc_options->setObjectName(QStringLiteral("pgc_options"));
    // The tabs are built before any connect because the build functions create the widget members
    // that the connects use.
    ts_sound = build_sound_tab();
    ts_avatar_mask = build_mask_tab();
    ts_other = build_other_tab();
    pgc_options->addTab(ts_sound, QStringLiteral("Sound"));
    pgc_options->addTab(ts_avatar_mask, QStringLiteral("Masks"));
    pgc_options->addTab(ts_other, QStringLiteral("Other"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgc_options);
    resize(440, 300);

    ClientCore &core = ctx_.core;
    connect(ckb_beep_on_game_events, &QCheckBox::toggled, this, [&core](bool on) { set_beep_on_game_events(core, on); });
    connect(ckb_sound_on_game_events, &QCheckBox::toggled, this,
            [&core](bool on) { set_sound_on_game_events(core, on); });
    connect(ckb_background_sound, &QCheckBox::toggled, this, [&core](bool on) { set_background_sound(core, on); });
    connect(sound_volume_track_bar, &QSlider::valueChanged, this, [&core](int v) { set_sound_volume(core, v); });
    connect(cmb_avatar_mask_mode, &QComboBox::currentIndexChanged, this,
            [&core](int i) { set_mask_mode(core, MaskMode(qBound(0, i, 12))); });
    connect(&core.options, &OptionsState::changed, this, &Tf_options::show_options);
    connect(&core.options, &OptionsState::mask_mode_changed, this, &Tf_options::apply_mask);
    connect(btn_show_avatars, &QPushButton::clicked, this,
            [this] { ctx_.desktop.open_folder(ctx_.core.session.avatars_folder); });
    connect(btn_show_game_logs, &QPushButton::clicked, this,
            [this] { ctx_.desktop.open_folder(ctx_.core.session.logs_folder); });
    img_my_avatar->follow_own_avatar(core);

    // The stored choices, each applied as the player's click would be.
    apply_stored_options(core, read_options(core.session.options_file));
    // Copies whatever the stored options left in the core into the sound widgets, with their
    // signals blocked.
    show_options();
    // Sends the combo's index, Nop unless apply_mask has since moved it, through set_mask_mode,
    // the same path a pick in the combo takes.
    set_mask_mode(core, MaskMode(cmb_avatar_mask_mode->currentIndex()));
}

QWidget *Tf_options::build_sound_tab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("ts_sound"));
    ckb_beep_on_game_events = new QCheckBox(QStringLiteral("Beep on game events"), tab);
    ckb_beep_on_game_events->setObjectName(QStringLiteral("ckb_beep_on_game_events"));
    // These checked defaults only hold until show_options copies the core's state over them.
    ckb_beep_on_game_events->setChecked(true);
    ckb_sound_on_game_events = new QCheckBox(QStringLiteral("Sound on game events"), tab);
    ckb_sound_on_game_events->setObjectName(QStringLiteral("ckb_sound_on_game_events"));
    ckb_sound_on_game_events->setChecked(true);
    ckb_background_sound = new QCheckBox(QStringLiteral("Background sound"), tab);
    ckb_background_sound->setObjectName(QStringLiteral("ckb_background_sound"));
    sound_volume_track_bar = new QSlider(Qt::Horizontal, tab);
    sound_volume_track_bar->setObjectName(QStringLiteral("sound_volume_track_bar"));
    sound_volume_track_bar->setRange(0, kMaxSoundVolume);
    // With this page step and single step, the slider moves through 0..kMaxSoundVolume in coarse
    // jumps.
    sound_volume_track_bar->setPageStep(4096);
    sound_volume_track_bar->setSingleStep(1024);
    sound_volume_track_bar->setToolTip(QStringLiteral("Sound Volume"));
    {
        const QSignalBlocker block(sound_volume_track_bar);
        // The default volume is set without emitting valueChanged, so the set_sound_volume path is
        // not taken.
        sound_volume_track_bar->setValue(kDefaultSoundVolume);
    }
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(ckb_beep_on_game_events);
    layout->addWidget(ckb_sound_on_game_events);
    layout->addWidget(ckb_background_sound);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("Sound volume:"), tab));
    layout->addWidget(sound_volume_track_bar);
    layout->addStretch(1);
    return tab;
}

QWidget *Tf_options::build_mask_tab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("ts_avatar_mask"));
    lbl_avatar_mask_info = new QLabel(
        QStringLiteral("Set a mask for avatars during game broadcasting to avoid copyright infringement."), tab);
    lbl_avatar_mask_info->setObjectName(QStringLiteral("lbl_avatar_mask_info"));
    lbl_avatar_mask_info->setWordWrap(true);
    img_my_avatar = new AvatarImage(QStringLiteral("img_my_avatar"), tab);
    img_my_avatar->setFixedSize(100, 100);
    // The dialog keeps the avatar's own shape so that apply_mask can set its pen mode directly.
    // The shapes of other windows are found by name instead.
    avatar_mask_img_my_avatar = img_my_avatar->shape();
    avatar_mask_img_my_avatar->setObjectName(QStringLiteral("avatar_mask_img_my_avatar"));
    cmb_avatar_mask_mode = new QComboBox(tab);
    cmb_avatar_mask_mode->setObjectName(QStringLiteral("cmb_avatar_mask_mode"));
    // The combo's index is cast straight to MaskMode, so the names must come in the enum's order.
    cmb_avatar_mask_mode->addItems(mask_mode_names());
    {
        const QSignalBlocker block(cmb_avatar_mask_mode);
        // Set without a signal, so building the tab does not call set_mask_mode.
        cmb_avatar_mask_mode->setCurrentIndex(int(MaskMode::Nop));
    }
    auto *grid = new QGridLayout(tab);
    grid->addWidget(lbl_avatar_mask_info, 0, 0, 1, 2);
    grid->addWidget(img_my_avatar, 1, 0);
    grid->addWidget(cmb_avatar_mask_mode, 1, 1, Qt::AlignTop);
    grid->setRowStretch(2, 1);
    return tab;
}

QWidget *Tf_options::build_other_tab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("ts_other"));
    btn_show_avatars = new QPushButton(QStringLiteral("Show Avatars"), tab);
    btn_show_avatars->setObjectName(QStringLiteral("btn_show_avatars"));
    btn_show_game_logs = new QPushButton(QStringLiteral("Show Game Logs"), tab);
    btn_show_game_logs->setObjectName(QStringLiteral("btn_show_game_logs"));
    for (QPushButton *b : {btn_show_avatars, btn_show_game_logs})
        b->setAutoDefault(false);
    auto *grid = new QGridLayout(tab);
    grid->addWidget(btn_show_avatars, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Access the folder containing user avatars."), tab), 0, 1);
    grid->addWidget(btn_show_game_logs, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral(" Access the folder containing logs for all tracked or played games."), tab),
                    1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    return tab;
}

// All four widgets are blocked while they are set. Without the blockers, each setChecked or
// setValue would call the matching set_ function on the core and cause another changed signal.
void Tf_options::show_options()
{
    const OptionsState &o = ctx_.core.options;
    const QSignalBlocker b1(ckb_beep_on_game_events);
    const QSignalBlocker b2(ckb_sound_on_game_events);
    const QSignalBlocker b3(ckb_background_sound);
    const QSignalBlocker b4(sound_volume_track_bar);
    ckb_beep_on_game_events->setChecked(o.beep_on_game_events);
    ckb_sound_on_game_events->setChecked(o.sound_on_game_events);
    ckb_background_sound->setChecked(o.background_sound);
    sound_volume_track_bar->setValue(o.sound_volume);
}

// The combo is moved with its signal blocked, so showing the mode does not set it again.
void Tf_options::apply_mask()
{
    const MaskMode mode = ctx_.core.options.mask_mode;
    avatar_mask_img_my_avatar->set_pen_mode(mode);
    {
        const QSignalBlocker block(cmb_avatar_mask_mode);
        cmb_avatar_mask_mode->setCurrentIndex(int(mode));
    }
    const Windows &w = ctx_.windows;
    // Each window pointer is read at call time, and null entries are skipped. findChildren
    // searches every level below each window.
    const QList<QWidget *> windows = {w.my_account, w.main, w.roulette, w.games, w.show_avatar, w.show_avatars};
    for (QWidget *window : windows) {
        if (!window)
            continue;
        for (AvatarShape *shape : window->findChildren<AvatarShape *>()) {
            // Only shapes whose object name starts with "sh_img_" take the mask; any other
            // AvatarShape in those windows is left unchanged.
            if (shape->objectName().startsWith(u"sh_img_"))
                shape->set_pen_mode(mode);
        }
    }
}

// Both accept and reject end in done(), and so does a close from the title bar, which QDialog
// turns into reject. The options are therefore written on every way out.
void Tf_options::done(int result)
{
    write_options(ctx_.core.session.options_file, ctx_.core.options);
    QDialog::done(result);
}

} // namespace dk
