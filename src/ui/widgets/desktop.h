#pragma once

#include <QString>

class QWidget;

namespace dk {

// What the program asks of the desktop and of the player outside its own
// windows: message boxes, the browser, the file manager, file dialogs. Tests
// put a scripted desktop in its place.
class Desktop {
public:
    virtual ~Desktop() = default;
    // A Yes/No question; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    // An information box with an OK button.
    virtual void inform(QWidget *parent, const QString &text) = 0;
    // A warning box with an OK button.
    virtual void warn(QWidget *parent, const QString &text) = 0;
    virtual void open_url(const QString &url) = 0;
    virtual void open_folder(const QString &path) = 0;
    // "" when the player cancels.
    virtual QString open_file_name(QWidget *parent, const QString &title, const QString &filter) = 0;
    virtual QString save_file_name(QWidget *parent, const QString &title, const QString &filter,
                                   const QString &default_suffix) = 0;
};

// The real desktop: Qt's message boxes, desktop services and file dialogs.
class QtDesktop : public Desktop {
public:
    bool confirm(QWidget *parent, const QString &text) override;
    void inform(QWidget *parent, const QString &text) override;
    void warn(QWidget *parent, const QString &text) override;
    void open_url(const QString &url) override;
    void open_folder(const QString &path) override;
    QString open_file_name(QWidget *parent, const QString &title, const QString &filter) override;
    QString save_file_name(QWidget *parent, const QString &title, const QString &filter,
                           const QString &default_suffix) override;

    // Where a save dialog starts: the player's own folder, not wherever the
    // program happened to be started.
    void set_save_folder(const QString &folder) { save_folder_ = folder; }

private:
    // An open dialog starts where the last one found its file.
    QString open_folder_;
    QString save_folder_;
};

} // namespace dk
