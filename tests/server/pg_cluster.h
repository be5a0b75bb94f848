#pragma once

// A throwaway PostgreSQL cluster for the tests and the benchmarks: initdb and
// pg_ctl (found with pg_config or under /usr/lib/postgresql) in a temporary
// folder, on a Unix socket in that folder and no TCP port, run as the user
// nobody when the caller is root (initdb refuses root). The destructor stops
// it; a watchdog process stops it and removes its folder when the process
// that started it dies without that (a crash, a kill, a test timeout).

#include "server/store/database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace dk::srv::test {

class PgCluster {
public:
    // The superuser of the cluster, who logs in over the socket without a
    // password; kPasswordUser must give its password.
    static constexpr const char *kUser = "dk";
    static constexpr const char *kPasswordUser = "dk_password";

    PgCluster() = default;
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;
    ~PgCluster()
    {
        admin_.reset();
        stop();
        if (watchdog_ > 0) {
            ::kill(watchdog_, SIGKILL);
            ::waitpid(watchdog_, nullptr, 0);
        }
    }

    // A new cluster in a folder under parent. durable: fsync and full page
    // writes as in production (benchmarks); without, commits skip the disk.
    // False with the reason when PostgreSQL cannot run here.
    bool start(QString *why_not, const QString &parent = QDir::tempPath(), bool durable = false)
    {
        const auto fail = [&](const QString &why) {
            if (why_not)
                *why_not = why;
            return false;
        };
        bin_ = find_bin_dir();
        if (bin_.isEmpty())
            return fail(QStringLiteral("no initdb and pg_ctl (install postgresql: scripts/install-deps)"));
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("nobody");
            if (!pw)
                return fail(QStringLiteral("running as root, and there is no user nobody to run PostgreSQL as"));
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            as_owner_ = {"runuser", "-u", "nobody", "--"};
        }
        dir_ = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/dk-pg-XXXXXX"));
        if (!dir_->isValid())
            return fail(QStringLiteral("cannot make a folder under %1").arg(parent));
        if (!as_owner_.empty() && ::chown(QFile::encodeName(dir_->path()).constData(), uid_, gid_) != 0)
            return fail(QStringLiteral("cannot give %1 to nobody").arg(dir_->path()));
        if (run(owner({bin("initdb"), "-D", path("data"), "-U", kUser, "-A", "trust", "-E", "UTF8", "--locale=C",
                       "-N"})) != 0)
            return fail(QStringLiteral("initdb failed: %1").arg(log_tail()));
        QFile conf(dir_->filePath(QStringLiteral("data/postgresql.conf")));
        QFile hba(dir_->filePath(QStringLiteral("data/pg_hba.conf")));
        if (!conf.open(QIODevice::Append) || !hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write the cluster's settings"));
        QByteArray settings = "\nlisten_addresses = ''\nunix_socket_directories = '" + QFile::encodeName(dir_->path()) +
                              "'\nmax_connections = 40\nlog_min_messages = fatal\n";
        // Tests: small, and commits that skip the disk. Benchmarks: the
        // settings of a production server of PostgreSQL's defaults.
        if (!durable)
            settings += "shared_buffers = 16MB\nmax_wal_size = 96MB\nmin_wal_size = 32MB\nfsync = off\n"
                        "full_page_writes = off\n";
        conf.write(settings);
        hba.write(QByteArray("local all ") + kPasswordUser + " scram-sha-256\nlocal all all trust\n");
        conf.close();
        hba.close();
        if (!resume())
            return fail(QStringLiteral("pg_ctl start failed: %1").arg(log_tail()));
        start_watchdog();
        return true;
    }

    // Stops the server at once, as a crash would (the data stays).
    bool stop(const char *mode = "immediate")
    {
        if (!running_)
            return true;
        running_ = false;
        return run(owner({bin("pg_ctl"), "-D", path("data"), "-m", mode, "-w", "stop"})) == 0;
    }
    // Starts the stopped server again on the same data.
    bool resume()
    {
        running_ =
            run(owner({bin("pg_ctl"), "-D", path("data"), "-l", path("server.log"), "-w", "-t", "60", "start"})) == 0;
        return running_;
    }
    bool running() const { return running_; }

    QString socket_dir() const { return dir_ ? dir_->path() : QString(); }
    QString uri(const QString &database, const QString &user = QString::fromLatin1(kUser)) const
    {
        return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(database, socket_dir(), user);
    }

    // A fresh, empty database: its URI, or an empty text.
    QString create_database(QString *error = nullptr)
    {
        const QString name = QStringLiteral("t%1").arg(++databases_);
        return sql(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name), error) ? uri(name) : QString();
    }
    bool drop_database(const QString &uri_of_it)
    {
        const QString name = uri_of_it.section(u'/', 3).section(u'?', 0, 0);
        return sql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), nullptr);
    }
    // Fixed SQL as the superuser, on the database "postgres".
    bool sql(const QString &text, QString *error)
    {
        QString why;
        if (!admin_ || admin_->is_lost()) {
            admin_ = std::make_unique<Database>();
            if (!admin_->open(uri(QStringLiteral("postgres")), &why)) {
                admin_.reset();
                if (error)
                    *error = why;
                return false;
            }
        }
        const bool ok = admin_->exec_script(text.toUtf8().constData());
        if (!ok && error)
            *error = admin_->last_error();
        return ok;
    }

private:
    static QString find_bin_dir()
    {
        QStringList candidates;
        if (FILE *p = ::popen("pg_config --bindir 2>/dev/null", "r")) {
            char line[4096] = {};
            if (std::fgets(line, sizeof line, p))
                candidates << QString::fromLocal8Bit(line).trimmed();
            ::pclose(p);
        }
        QDir lib(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toDouble() > b.toDouble(); });
        for (const QString &v : versions)
            candidates << lib.filePath(v + QStringLiteral("/bin"));
        for (const QString &dir : std::as_const(candidates)) {
            if (QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
                QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable())
                return dir;
        }
        return {};
    }

    std::string bin(const char *program) const
    {
        return QFile::encodeName(bin_ + u'/' + QLatin1String(program)).toStdString();
    }
    std::string path(const char *name) const
    {
        return QFile::encodeName(dir_->filePath(QLatin1String(name))).toStdString();
    }
    std::vector<std::string> owner(std::vector<std::string> argv) const
    {
        argv.insert(argv.begin(), as_owner_.begin(), as_owner_.end());
        return argv;
    }
    QString log_tail() const
    {
        QFile log(dir_->filePath(QStringLiteral("commands.log")));
        if (!log.open(QIODevice::ReadOnly))
            return QStringLiteral("no log");
        return QString::fromLocal8Bit(log.readAll()).trimmed().section(u'\n', -3).simplified();
    }

    // Runs a program to its end, its output appended to commands.log.
    int run(const std::vector<std::string> &argv) const
    {
        const std::string log = path("commands.log");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (rc != 0)
            return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A process of its own session that outlives this one: once this
    // process is gone, it stops the cluster and removes its folder.
    void start_watchdog()
    {
        std::string stop_it;
        for (const std::string &a : owner({bin("pg_ctl"), "-D", path("data"), "-m", "immediate", "stop"}))
            stop_it += "'" + a + "' ";
        // The server's last processes may still write for a moment after
        // the stop: the folder is removed until it is gone.
        const std::string dir = "'" + QFile::encodeName(dir_->path()).toStdString() + "'";
        const std::string script = "while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; " +
                                   stop_it + ">/dev/null 2>&1; for i in 1 2 3 4 5 6 7 8 9 10; do rm -rf " + dir +
                                   " 2>/dev/null; [ -e " + dir + " ] || break; sleep 1; done";
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        for (int fd = 0; fd < 3; ++fd)
            posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
        const char *argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
        if (posix_spawn(&watchdog_, "/bin/sh", &files, &attr, const_cast<char **>(argv), environ) != 0)
            watchdog_ = 0;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
    }

    QString bin_;
    std::vector<std::string> as_owner_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> admin_;
    bool running_ = false;
    pid_t watchdog_ = 0;
    int databases_ = 0;
};

} // namespace dk::srv::test
