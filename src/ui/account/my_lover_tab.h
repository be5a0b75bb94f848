#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace dk {

class AvatarImage;
class RuleLineEdit;
class StatusPanels;

// The account window's "My Lover" tab: a search for players by name, the
// results with the chosen row's avatar, and setting or removing the lover.
// The page shown follows the session's lover.
class MyLoverTab : public QWidget {
    Q_OBJECT
public:
    explicit MyLoverTab(UiContext &ctx, QWidget *parent = nullptr);

    // The tab is being shown: the lover's page when one is set, else the
    // search page (reset when it holds no results).
    void tab_shown();

    void btn_searchClick();

    QStackedWidget *ntbk_my_lover = nullptr;

    // Page "set_my_lover".
    QWidget *page_set_my_lover = nullptr;
    QLabel *lbl_search = nullptr;
    RuleLineEdit *e_player_name_ = nullptr;
    QPushButton *btn_search = nullptr;
    QTableView *dbg_players = nullptr;
    AvatarImage *img_lover_avatar = nullptr;
    QLabel *lbl_set_my_lover_info2 = nullptr;
    QPushButton *btn_set_my_lover = nullptr;
    QLabel *lbl_set_my_lover_info3 = nullptr;
    StatusPanels *sb_my_lover = nullptr;
    QTimer *player_avatar_need_refresh_timer = nullptr;

    // Page "show_my_lover".
    QWidget *page_show_my_lover = nullptr;
    QLabel *lbl_my_lover_txt = nullptr;
    QLabel *lbl_my_lover = nullptr;
    AvatarImage *img_my_lover_avatar = nullptr;
    QPushButton *btn_remove_my_lover = nullptr;
    QLabel *lbl_my_lover_info = nullptr;

private:
    QWidget *build_set_page();
    QWidget *build_show_page();
    void show_my_lover_page();
    void reset_set_page();
    void search_field_changed(const QString &text);
    void search_answered(const QString &results_text);
    void current_row_changed();
    void refresh_row_avatar();
    void lover_changed();

    UiContext &ctx_;
};

} // namespace dk
