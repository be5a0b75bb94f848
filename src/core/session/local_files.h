#pragma once

#include <QString>
#include <QStringList>

namespace dk {

class SessionState;

// The program's file name: the settings and options files are named after it,
// whatever binary hosts the client.
inline constexpr QStringView kProgramFileName = u"dk-roulette";

// The sounds and default pictures that ship with the program and live in the
// application folder.
const QStringList &shipped_sound_files();
const QStringList &shipped_picture_files();

// Whether a file can be made in folder (tried, since the permission bits can
// lie on read-only mounts).
bool writable_folder(const QString &folder);

// The player's own data folder, ending in "/": $XDG_DATA_HOME/dk-roulette
// when that is an absolute path, else ~/.local/share/dk-roulette.
QString default_application_folder(const QString &xdg_data_home, const QString &home);
QString default_application_folder(); // from the environment

// The folder the client keeps its files in, ending in "/": the home folder
// when one is given, else the user's data folder. Never the program's own
// folder: an installed program lies in a system folder, and one run as root
// would write its files there.
QString resolve_application_folder(const QString &home_dir, const QString &user_data_folder);

// Sets the application folder and the file and folder names derived from it.
void set_local_files(SessionState &session, const QString &application_folder);

// Creates the application, logs and avatars folders when missing, each
// readable by the player only (0700); logs and avatars folders that are
// there already are closed the same way. Returns false when one cannot be
// made.
bool make_local_folders(const SessionState &session);

// Closes a file (0600) or folder (0700) of the player's to everyone else.
// Leaves alone what belongs to another user or is a symbolic link; true when
// the path is private afterwards.
bool make_private(const QString &path);

// From now on, every file and folder this process makes is the player's
// alone (the process's file-creation mask), whoever writes it: game logs,
// avatars, saved logs.
void keep_new_files_private();

// The settings and options files that earlier versions kept beside a
// portable program: copied once into the application folder when it has
// none, so the player keeps the serial number. Only files of the player's
// own are taken. Returns the number of files copied.
int adopt_files_beside_program(const QString &program_folder, const QString &application_folder);

// Where the shipped files come from: the install prefix's share/dk-roulette
// beside an installed program (PREFIX/bin), else the program's resources.
QString shipped_files_folder(const QString &program_folder);

// Copies every shipped file of source_folder that the application folder
// lacks; files already there are kept (the player may have replaced them).
// Returns the number of files copied.
int install_missing_files(const QString &source_folder, const QString &application_folder);

// The serial number of the settings file ("PLAYER"/"SN"); "" when absent.
QString read_serial_number(const QString &settings_file);
// Writes it at once; false when the file cannot be written.
bool write_serial_number(const QString &settings_file, const QString &serial);

} // namespace dk
