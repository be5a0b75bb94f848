#pragma once

#include "core/session/machine_ids.h"
#include "core/session/sound_output.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMediaDevices;
class QSoundEffect;

namespace dk {

// The real implementations of the client's services on this platform.
std::unique_ptr<SoundOutput> make_platform_sound();
std::unique_ptr<MachineIdSource> make_platform_machine_ids();

// Sound through QtMultimedia: each WAV is loaded once and kept, so an event
// sound starts at once; one effect plays at a time, looping. A missing or
// unplayable file plays nothing; the beep is the application's. Without an
// audio output the game is silent until one appears: the sound follows the
// system's outputs as they come and go.
class QtSound : public SoundOutput {
public:
    // has_output tells whether the system has an audio output now; by
    // default QMediaDevices is asked.
    explicit QtSound(std::function<bool()> has_output = {});
    ~QtSound() override;
    void play_looping(const QString &path) override;
    void stop() override;
    void beep() override;
    void set_volume(int volume) override;
    // Loads the files ahead of their first use.
    void preload(const QStringList &paths);

    // The audio outputs changed: the effects are made anew for the current
    // output, and the looping sound asked for last goes on there.
    void outputs_changed();
    // The file playing now, or empty (also while there is no output).
    QString playing() const;

private:
    QSoundEffect *effect(const QString &path);
    void drop_effects();

    std::function<bool()> probe_;
    std::unique_ptr<QMediaDevices> devices_;
    QHash<QString, QSoundEffect *> effects_;
    QSoundEffect *playing_ = nullptr;
    QString wanted_; // the looping sound asked for, playing or not
    std::optional<bool> has_output_;
    double volume_ = 15000.0 / 65535.0;
};

// The identifiers on Linux: the DMI product or board serial from sysfs, and
// the serial of the disk holding a folder from sysfs or the udev database.
// Values are read under a root folder so tests can lay out a fake tree.
class LinuxMachineIds : public MachineIdSource {
public:
    explicit LinuxMachineIds(QString root = QStringLiteral("/"));
    QString bios_serial() const override;
    QString disk_serial(const QString &folder) const override;

    // The serial of the block device major:minor (a partition's disk).
    QString block_device_serial(unsigned major, unsigned minor) const;

private:
    QString read_value(const QString &path) const;
    QString root_;
};

} // namespace dk
