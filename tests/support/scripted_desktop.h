#pragma once

#include "ui/widgets/desktop.h"

#include <QQueue>
#include <QStringList>

#include <functional>
#include <utility>

namespace dk::test {

// A desktop that answers from a script and remembers everything it was
// asked: "confirm: <text>", "inform: <text>", "warn: <text>",
// "url: <address>", "folder: <path>", "open file", "save file".
class ScriptedDesktop : public Desktop {
public:
    bool confirm(QWidget *, const QString &text) override
    {
        log << QStringLiteral("confirm: ") + text;
        hold_open();
        return answers.isEmpty() ? default_answer : answers.dequeue();
    }
    void inform(QWidget *, const QString &text) override
    {
        log << QStringLiteral("inform: ") + text;
        hold_open();
    }
    void warn(QWidget *, const QString &text) override
    {
        log << QStringLiteral("warn: ") + text;
        hold_open();
    }
    void open_url(const QString &url) override { log << QStringLiteral("url: ") + url; }
    void open_folder(const QString &path) override { log << QStringLiteral("folder: ") + path; }
    QString open_file_name(QWidget *, const QString &, const QString &) override
    {
        log << QStringLiteral("open file");
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &) override
    {
        log << QStringLiteral("save file");
        return files.isEmpty() ? QString() : files.dequeue();
    }

    // Messages of one kind ("inform", "confirm", ...), texts only.
    QStringList texts(const QString &kind) const
    {
        QStringList out;
        const QString prefix = kind + QStringLiteral(": ");
        for (const QString &l : log) {
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        }
        return out;
    }

    QStringList log;
    QQueue<bool> answers;     // answers to confirm(), in order
    bool default_answer = true;
    QQueue<QString> files;    // answers to the file dialogs
    // Runs while a box is open, as the player takes time to read it (a real
    // box runs a nested event loop meanwhile).
    std::function<void()> while_open;

private:
    void hold_open()
    {
        if (while_open)
            std::exchange(while_open, nullptr)();
    }
};

} // namespace dk::test
