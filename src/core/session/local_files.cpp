/*
 * Decides where the client keeps its files and prepares them. It resolves the application folder,
 * derives the settings, options, logs and avatars paths, creates the folders and restricts them to
 * the owner. It also carries over old settings files, copies the shipped sounds and pictures, and
 * reads and writes the serial number. Folder strings pass through with_slash so that names can be
 * appended directly. set_local_files must run before make_local_folders, which works only from the
 * paths stored in SessionState.
 */
#include "core/session/local_files.h"

#include "core/session/session_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

namespace dk {
namespace {

QString with_slash(QString folder)
{
    // Native separators become '/' so that the trailing-slash test and appended names agree:
    // "/a/b" becomes "/a/b/", and "/a/b/" stays as it is.
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

bool writable_folder(const QString &folder)
{
    // An empty string is refused outright rather than taken as the current directory.
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    // The permission bits can lie (read-only mounts); a real file settles it.
    QFile probe(with_slash(folder) + QStringLiteral(".dk-write-probe"));
    // Opening WriteOnly creates the probe file, or truncates it if it exists; a failure here means
    // nothing can be written in the folder.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

const QStringList &shipped_sound_files()
{
    static const QStringList files = {
        QStringLiteral("background.wav"), QStringLiteral("before_game.wav"),
        QStringLiteral("round_start.wav"), QStringLiteral("after_bets_confirmed.wav"),
        QStringLiteral("round_stop.wav"),  QStringLiteral("win_on_round"),
        QStringLiteral("after_game.wav"),
    };
    return files;
}

const QStringList &shipped_picture_files()
{
    static const QStringList files = {QStringLiteral("dpa.jpg"), QStringLiteral("dla.jpg"),
                                      QStringLiteral("dnpa.jpg"), QStringLiteral("dnla.jpg")};
    return files;
}

QString default_application_folder(const QString &xdg_data_home, const QString &home)
{
    // A relative XDG_DATA_HOME is ignored, as every XDG-aware program does:
    // it would put the player's files wherever the program was started.
    const QString base = !xdg_data_home.isEmpty() && QDir::isAbsolutePath(xdg_data_home)
                             ? xdg_data_home
                             : home + QStringLiteral("/.local/share");
    // cleanPath collapses doubled slashes: home "/home/p/" gives
    // "/home/p/.local/share/dk-roulette", which with_slash then ends in "/".
    return with_slash(QDir::cleanPath(base + u'/' + kProgramFileName.toString()));
}

QString default_application_folder()
{
    return default_application_folder(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

QString resolve_application_folder(const QString &home_dir, const QString &user_data_folder)
{
    // A relative home_dir is taken against the current directory, so "data" started in /tmp gives
    // "/tmp/data/".
    if (!home_dir.isEmpty())
        return with_slash(QDir(home_dir).absolutePath());
    return with_slash(QDir(user_data_folder).absolutePath());
}

void set_local_files(SessionState &session, const QString &application_folder)
{
    session.application_folder = with_slash(application_folder);
    // Every path shares the folder prefix: "/x/" gives "/x/dk-roulette.qz", "/x/dk-roulette.ini",
    // "/x/logs/" and "/x/avatars/".
    const QString base = session.application_folder + kProgramFileName.toString();
    session.settings_file = base + QStringLiteral(".qz");
    session.options_file = base + QStringLiteral(".ini");
    session.logs_folder = session.application_folder + QStringLiteral("logs/");
    session.avatars_folder = session.application_folder + QStringLiteral("avatars/");
}

bool make_private(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // lstat, not stat, so a symbolic link is seen as a link and refused rather than followed;
    // paths owned by another effective user are refused as well.
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Folders become exactly 0700. Files keep the owner's execute bit, gain owner read and write,
    // and lose every group, other and special bit: 0644 gives 0600 and 0755 gives 0700.
    const mode_t wanted = S_ISDIR(st.st_mode) ? 0700 : (st.st_mode & 0700) | S_IRUSR | S_IWUSR;
    // When the path is already at the wanted mode, this reports success without calling chmod.
    if ((st.st_mode & 07777) == wanted)
        return true;
    return ::chmod(name.constData(), wanted) == 0;
}

// The mask applies to the whole process, so it covers every file and folder created afterwards by
// any code in it.
void keep_new_files_private()
{
    ::umask(0077);
}

bool make_local_folders(const SessionState &session)
{
    bool ok = true;
    // Empty paths are skipped, so a call before set_local_files creates nothing and returns true.
    for (const QString &folder : {session.application_folder, session.logs_folder, session.avatars_folder}) {
        if (folder.isEmpty())
            continue;
        // cleanPath drops the trailing slash, so isDir, the parent lookup and mkdir work on the
        // folder itself.
        const QString path = QDir::cleanPath(folder);
        if (QFileInfo(path).isDir()) {
            // The application folder may be one the player named (--home);
            // what lies in it is private, the folder itself is the player's
            // business. The client's own subfolders are closed.
            if (folder != session.application_folder)
                make_private(path);
            continue;
        }
        // Missing parents are made with the default mode under the process mask; only the last
        // folder gets owner-only permissions explicitly. A failure marks the result false, but the
        // loop goes on with the other folders.
        const QString parent = QFileInfo(path).path();
        if (!QDir().mkpath(parent) ||
            !QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            ok = false;
    }
    // Existing settings and options files are closed too; missing ones are left to be created
    // later.
    for (const QString &file : {session.settings_file, session.options_file}) {
        if (!file.isEmpty() && QFileInfo::exists(file))
            make_private(file);
    }
    return ok;
}

int adopt_files_beside_program(const QString &program_folder, const QString &application_folder)
{
    if (program_folder.isEmpty() || application_folder.isEmpty())
        return 0;
    const QDir from(program_folder);
    const QDir to(application_folder);
    // When both sides name the same folder after cleaning, nothing is copied onto itself.
    if (QDir::cleanPath(from.absolutePath()) == QDir::cleanPath(to.absolutePath()))
        return 0;
    int copied = 0;
    for (const QString &suffix : {QStringLiteral(".qz"), QStringLiteral(".ini")}) {
        const QString name = kProgramFileName.toString() + suffix;
        const QFileInfo old(from.filePath(name));
        // Symbolic links, files of another user, files over 64 KiB and names the application
        // folder already holds are skipped, so no existing file is ever overwritten.
        if (!old.isFile() || old.isSymLink() || old.ownerId() != uint(::geteuid()) || old.size() > 64 * 1024 ||
            QFileInfo::exists(to.filePath(name)))
            continue;
        // A file counts only when both the copy and the permission change succeed; a copy whose
        // permission change fails stays in place but is not counted.
        if (QFile::copy(old.absoluteFilePath(), to.filePath(name)) && make_private(to.filePath(name)))
            ++copied;
    }
    return copied;
}

QString shipped_files_folder(const QString &program_folder)
{
    if (!program_folder.isEmpty()) {
        // An installed layout is recognised by the first shipped sound file: program folder
        // /usr/bin gives /usr/share/dk-roulette.
        const QString installed = QDir::cleanPath(program_folder + QStringLiteral("/../share/dk-roulette"));
        if (QFileInfo(installed + u'/' + shipped_sound_files().first()).isFile())
            return installed;
    }
    // Otherwise the Qt resource prefix is used, which QFile reads like a folder.
    return QStringLiteral(":/assets");
}

int install_missing_files(const QString &source_folder, const QString &application_folder)
{
    int copied = 0;
    const QString from = with_slash(source_folder);
    const QString to = with_slash(application_folder);
    for (const QStringList *list : {&shipped_sound_files(), &shipped_picture_files()}) {
        for (const QString &name : *list) {
            const QString target = to + name;
            // Targets already present are kept, and names the source lacks are skipped, so a
            // partial source still copies what it has.
            if (QFileInfo::exists(target) || !QFileInfo::exists(from + name))
                continue;
            if (QFile::copy(from + name, target)) {
                // Files copied out of the program's resources arrive read-only.
                QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
                ++copied;
            }
        }
    }
    return copied;
}

QString read_serial_number(const QString &settings_file)
{
    if (settings_file.isEmpty() || !QFileInfo::exists(settings_file))
        return {};
    QSettings s(settings_file, QSettings::IniFormat);
    // Surrounding blanks in the stored value are trimmed; a missing key gives an empty string.
    return s.value(QStringLiteral("PLAYER/SN")).toString().trimmed();
}

bool write_serial_number(const QString &settings_file, const QString &serial)
{
    if (settings_file.isEmpty())
        return false;
    QSettings s(settings_file, QSettings::IniFormat);
    s.setValue(QStringLiteral("PLAYER/SN"), serial);
    s.sync();
    // sync writes at once, so status reports the outcome of this write before the file is made
    // private.
    return s.status() == QSettings::NoError && make_private(settings_file);
}

} // namespace dk
