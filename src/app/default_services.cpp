/*
 * Supplies the client's platform services on Linux: QtSound plays looping sound files through Qt
 * Multimedia, and LinuxMachineIds reads firmware and disk serial numbers from sysfs and the udev
 * database. QtSound keeps one QSoundEffect per file path, made on first use. When the system's
 * audio outputs change, it drops them all and restarts the sound that was wanted. LinuxMachineIds
 * prefixes every path it reads with its root folder.
 */
#include "app/default_services.h"

#include "core/net/wire_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace dk {

std::unique_ptr<SoundOutput> make_platform_sound()
{
    return std::make_unique<QtSound>();
}

std::unique_ptr<MachineIdSource> make_platform_machine_ids()
{
    return std::make_unique<LinuxMachineIds>();
}

QtSound::QtSound(std::function<bool()> has_output)
    : probe_(std::move(has_output))
{
    // Only when no probe is given does it watch the real devices. With a probe passed in, this
    // object never calls outputs_changed itself.
    if (!probe_) {
        probe_ = [] { return !QMediaDevices::audioOutputs().isEmpty(); };
        devices_ = std::make_unique<QMediaDevices>();
        QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, devices_.get(),
                         [this] { outputs_changed(); });
    }
}

QtSound::~QtSound()
{
    drop_effects();
}

void QtSound::drop_effects()
{
    for (QSoundEffect *e : std::as_const(effects_)) {
        e->stop();
        delete e;
    }
    effects_.clear();
    playing_ = nullptr;
}

QSoundEffect *QtSound::effect(const QString &path)
{
    // Effects are cached by path. A missing file or an absent device returns null without caching,
    // so the next call tries again.
    if (QSoundEffect *e = effects_.value(path))
        return e;
    // Without an output device every effect would complain on each play:
    // the game is silent instead, and says so once.
    if (!has_output_) {
        // has_output_ is probed once and then kept until outputs_changed probes again.
        has_output_ = probe_();
        if (!*has_output_)
            qInfo("dk-roulette: no audio output device; the game stays silent until one appears");
    }
    if (!*has_output_ || !QFileInfo(path).isFile())
        return nullptr;
    auto *e = new QSoundEffect;
    e->setSource(QUrl::fromLocalFile(path));
    e->setLoopCount(QSoundEffect::Infinite);
    e->setVolume(float(volume_));
    effects_.insert(path, e);
    return e;
}

void QtSound::preload(const QStringList &paths)
{
    for (const QString &p : paths)
        effect(p);
}

void QtSound::play_looping(const QString &path)
{
    // stop clears wanted_, so the path is set after it. wanted_ stays even when no effect could be
    // made, so a device that appears later starts this sound.
    stop();
    wanted_ = path;
    QSoundEffect *e = effect(path);
    // A file that failed to decode stays silent rather than retrying.
    if (!e || e->status() == QSoundEffect::Error)
        return;
    playing_ = e;
    e->play();
}

void QtSound::stop()
{
    if (playing_)
        playing_->stop();
    playing_ = nullptr;
    wanted_.clear();
}

void QtSound::outputs_changed()
{
    // Effects are bound to the output they were made for; a new output (or
    // the first one) gets new ones, and the looping sound goes on there.
    const QString wanted = wanted_;
    drop_effects();
    has_output_ = probe_();
    if (!wanted.isEmpty())
        play_looping(wanted);
}

QString QtSound::playing() const
{
    return playing_ ? wanted_ : QString();
}

void QtSound::beep()
{
    QApplication::beep();
}

void QtSound::set_volume(int volume)
{
    // Maps 0..65535 onto 0.0..1.0, clamping values outside that range: 32768 gives about 0.5.
    // Every cached effect takes the new level.
    volume_ = qBound(0, volume, 65535) / 65535.0;
    for (QSoundEffect *e : std::as_const(effects_))
        e->setVolume(float(volume_));
}

LinuxMachineIds::LinuxMachineIds(QString root)
    : root_(QDir::cleanPath(root) + u'/')
{
}

QString LinuxMachineIds::read_value(const QString &path) const
{
    QFile f(root_ + path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString v = QString::fromUtf8(f.read(4096)).trimmed();
    // Firmware fills unset serials with placeholders or garbage; keep
    // printable characters only, and none that the request syntax reserves.
    QString out;
    for (QChar c : v) {
        // Drops control characters, DEL and the reserved characters. The placeholder check below
        // runs on the filtered text, case-insensitively.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"&^`~{}<>/").contains(c))
            continue;
        out.append(c);
    }
    static const QStringList placeholders = {QStringLiteral("To Be Filled By O.E.M."), QStringLiteral("Default string"),
                                             QStringLiteral("Not Specified"), QStringLiteral("None"),
                                             QStringLiteral("0")};
    for (const QString &p : placeholders) {
        if (out.compare(p, Qt::CaseInsensitive) == 0)
            return {};
    }
    return out;
}

QString LinuxMachineIds::bios_serial() const
{
    // Product serial first, then the board's; if neither has one, the result is kEmptyMarkerText.
    for (const char *file : {"sys/class/dmi/id/product_serial", "sys/class/dmi/id/board_serial"}) {
        const QString v = read_value(QString::fromLatin1(file));
        if (!v.isEmpty())
            return v;
    }
    return kEmptyMarkerText;
}

QString LinuxMachineIds::block_device_serial(unsigned major_no, unsigned minor_no) const
{
    const QString id = QStringLiteral("%1:%2").arg(major_no).arg(minor_no);
    // udev knows the serial of most disks, partitions included.
    QFile db(root_ + QStringLiteral("run/udev/data/b") + id);
    if (db.open(QIODevice::ReadOnly)) {
        QString serial;
        while (!db.atEnd()) {
            const QString line = QString::fromUtf8(db.readLine()).trimmed();
            // 18 and 12 are the lengths of the two prefixes. The short serial wins at once;
            // otherwise the first full ID_SERIAL line is kept.
            if (line.startsWith(u"E:ID_SERIAL_SHORT="))
                return line.mid(18);
            if (line.startsWith(u"E:ID_SERIAL=") && serial.isEmpty())
                serial = line.mid(12);
        }
        if (!serial.isEmpty())
            return serial;
    }
    // Else sysfs: a partition's parent folder is its disk.
    const QString dev = QFileInfo(root_ + QStringLiteral("sys/dev/block/") + id).canonicalFilePath();
    if (dev.isEmpty())
        return {};
    for (const QString &folder : {dev, QFileInfo(dev).path()}) {
        for (const char *file : {"/device/serial", "/serial"}) {
            QFile f(folder + QString::fromLatin1(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString v = QString::fromUtf8(f.read(4096)).trimmed();
            QString out;
            for (QChar c : v) {
                // This filter keeps characters by QChar::isPrint, unlike read_value's code-point
                // test.
                if (c.isPrint() && !QStringView(u"&^`~{}<>/").contains(c))
                    out.append(c);
            }
            if (!out.isEmpty())
                return out;
        }
    }
    return {};
}

QString LinuxMachineIds::disk_serial(const QString &folder) const
{
    struct stat st {};
    // st_dev is the device that holds the folder, so its major and minor numbers (8:1, say) name
    // the disk or partition to look up.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return kEmptyMarkerText;
    const QString serial = block_device_serial(major(st.st_dev), minor(st.st_dev));
    return serial.isEmpty() ? kEmptyMarkerText : serial;
}

} // namespace dk
