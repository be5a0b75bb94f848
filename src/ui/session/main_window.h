#pragma once

#include "ui/ui_context.h"

#include <QMainWindow>
#include <array>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace dk {

class RoomsView;
class StatusPanels;

// The lobby: the tool bar, the rooms (RoomsView), the system log and the
// status bar. It is disabled until the login succeeds.
class Tf_main : public QMainWindow {
    Q_OBJECT
public:
    explicit Tf_main(UiContext &ctx, QWidget *parent = nullptr);

    // Appends lines to the system log as one batch, keeping the last 200.
    void append_system_log(const QStringList &lines);
    static constexpr int kSystemLogLines = 200;

    // Shows or hides a tool button together with the separator before it.
    void set_tool_visible(QToolButton *button, bool visible);
    bool tool_visible(QToolButton *button) const;

    QToolBar *tb_menu = nullptr;
    QToolButton *tbtn_rng_tester = nullptr;
    QToolButton *tbtn_games = nullptr;
    QToolButton *tbtn_cashier = nullptr;
    QToolButton *tbtn_my_account = nullptr;
    QToolButton *tbtn_my_dashboard = nullptr;
    QToolButton *tbtn_options = nullptr;
    QToolButton *tbtn_help = nullptr;
    QToolButton *tbtn_exit = nullptr;
    QToolButton *tbtn_admin = nullptr;
    QToolButton *tbtn_activate_roulette_table = nullptr;
    // separator_1 .. separator_9 at indexes 0 .. 8
    std::array<QAction *, 9> separators{};

    RoomsView *rooms = nullptr;
    QLabel *lbl_system_log = nullptr;
    QPlainTextEdit *system_log = nullptr;
    StatusPanels *sb_main = nullptr;
    QTimer *download_my_avatar_timer = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    // The lobby grows when a game's round panel appears: it stays on the
    // screen, close button and all.
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *add_tool(const QString &name, const QString &caption);
    void connect_tools();
    void show_logged_in();

    UiContext &ctx_;
};

} // namespace dk
