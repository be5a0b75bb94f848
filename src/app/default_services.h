#pragma once

#include "core/session/machine_ids.h"
#include "core/session/sound_output.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QSoundEffect;

namespace dk {

// The real implementations of the client's services on this platform.
std::unique_ptr<SoundOutput> make_platform_sound();
std::unique_ptr<MachineIdSource> make_platform_machine_ids();

// Sound through QtMultimedia: each WAV is loaded once and kept, so an event
// sound starts at once; one effect plays at a time, looping. A missing or
// unplayable file plays nothing; the beep is the application's.
class QtSound : public SoundOutput {
public:
    QtSound();
    ~QtSound() override;
    void play_looping(const QString &path) override;
    void stop() override;
    void beep() override;
    void set_volume(int volume) override;
    // Loads the files ahead of their first use.
    void preload(const QStringList &paths);

private:
    QSoundEffect *effect(const QString &path);

    QHash<QString, QSoundEffect *> effects_;
    QSoundEffect *playing_ = nullptr;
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
