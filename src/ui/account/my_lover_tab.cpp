/*
 * Shows the lover tab as two stacked pages: a search page, and a page showing the current lover.
 * The tab switches between them as the session's lover changes. A search goes to LoverHandlers,
 * whose answer fills the players model the table shows. Selecting a row shows that player's avatar
 * at once when it is cached, or a default picture when the player has none. Otherwise the tab
 * waits on a single-shot timer and the cache's avatar_stored signal. Setting or removing the lover
 * is left to LoverHandlers, and lover_changed then picks the page.
 */
#include "ui/account/my_lover_tab.h"

#include "core/account/lover_handlers.h"
#include "core/session/client_core.h"
#include "ui/account/rule_edit.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/named_label.h"
#include "ui/widgets/status_panels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {
namespace {

// The lover label's text doubles as page state: tab_shown compares it with this exact string to
// decide whether a lover is set.
constexpr QStringView kNotSet = u"Not Set";

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    // The text is set first and the object name after it. autoDefault is turned off so Enter in
    // the search field reaches the returnPressed handler rather than a default button.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

MyLoverTab::MyLoverTab(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("ts_my_lover"));
    ntbk_my_lover = new QStackedWidget(this);
    ntbk_my_lover->setObjectName(QStringLiteral("ntbk_my_lover"));
    // The set page is added first, so it is the stack's first page.
    ntbk_my_lover->addWidget(build_set_page());
    ntbk_my_lover->addWidget(build_show_page());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ntbk_my_lover);

    ClientCore &core = ctx.core;
    LoverHandlers &lovers = *core.lover_handlers;
    connect(e_player_name_, &RuleLineEdit::text_settled, this, &MyLoverTab::search_field_changed);
    // Enter searches only while Search is enabled, so an empty field cannot start a search from
    // the keyboard.
    connect(e_player_name_, &QLineEdit::returnPressed, this, [this] {
        if (btn_search->isEnabled())
            btn_searchClick();
    });
    connect(btn_search, &QPushButton::clicked, this, &MyLoverTab::btn_searchClick);
    connect(btn_set_my_lover, &QPushButton::clicked, this,
            [this, &lovers] { lovers.set_lover(dbg_players->currentIndex().row()); });
    connect(btn_remove_my_lover, &QPushButton::clicked, this, [&lovers] { lovers.remove_lover(); });
    connect(&lovers, &LoverHandlers::search_answered, this, &MyLoverTab::search_answered);
    // The selection model exists only after setModel in build_set_page, so this connect must
    // follow the page build.
    connect(dbg_players->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MyLoverTab::current_row_changed);
    connect(player_avatar_need_refresh_timer, &QTimer::timeout, this, &MyLoverTab::refresh_row_avatar);
    // A picture slower than the timer still shows when it comes.
    connect(&core.avatars, &AvatarCache::avatar_stored, this, [this, &lovers](const QString &player) {
        // players.at is checked for null before use. The refresh runs only when the stored picture
        // belongs to the selected row's player.
        const FoundPlayer *p = lovers.players.at(dbg_players->currentIndex().row());
        if (p && p->player_name == player)
            refresh_row_avatar();
    });
    connect(&core.session, &SessionState::lover_changed, this, &MyLoverTab::lover_changed);
    // Starts on the search page with an empty field, which leaves Search disabled.
    reset_set_page();
}

QWidget *MyLoverTab::build_set_page()
{
    page_set_my_lover = new QWidget(ntbk_my_lover);
    page_set_my_lover->setObjectName(QStringLiteral("set_my_lover"));
    QWidget *page = page_set_my_lover;

    lbl_search = named_label(QStringLiteral("lbl_search"), QStringLiteral("Search By Lover Name:"), page);
    e_player_name_ = new RuleLineEdit(FieldKind::PlayerSearch, QStringLiteral("e_player_name_"), page);
    e_player_name_->setAccessibleName(lbl_search->text());
    lbl_search->setBuddy(e_player_name_);
    btn_search = button(QStringLiteral("btn_search"), QStringLiteral("Search"), page);

    dbg_players = new QTableView(page);
    dbg_players->setObjectName(QStringLiteral("dbg_players"));
    dbg_players->setAccessibleName(QStringLiteral("Search results"));
    // The table is bound to the handlers' players model, so it shows whatever the handlers put
    // there. The table is read-only, with one whole row selectable at a time.
    dbg_players->setModel(&ctx_.core.lover_handlers->players);
    dbg_players->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_players->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_players->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg_players->verticalHeader()->hide();
    dbg_players->horizontalHeader()->setStretchLastSection(true);
    dbg_players->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dbg_players->setColumnWidth(0, 40);
    dbg_players->setColumnWidth(2, 50);

    img_lover_avatar = new AvatarImage(QStringLiteral("img_lover_avatar"), page, AvatarShape::Form::Circle);
    img_lover_avatar->setFixedSize(100, 100);
    img_lover_avatar->setAccessibleName(QStringLiteral("Avatar of the selected player"));
    lbl_set_my_lover_info2 = named_label(
        QStringLiteral("lbl_set_my_lover_info2"),
        QStringLiteral("Browse the search results, select your Lover and click <Set My Lover> button."), page);
    // Plain text, so "<Set My Lover>" shows literally instead of being read as a rich-text tag.
    lbl_set_my_lover_info2->setTextFormat(Qt::PlainText);
    lbl_set_my_lover_info2->setWordWrap(true);
    btn_set_my_lover = button(QStringLiteral("btn_set_my_lover"), QStringLiteral("Set My Lover"), page);
    lbl_set_my_lover_info3 = named_label(QStringLiteral("lbl_set_my_lover_info3"),
                                         QStringLiteral("Note: Search results are limited to 10 records."), page);
    sb_my_lover = new StatusPanels(QStringLiteral("sb_my_lover"),
                                   {QStringLiteral("Results: ?"), QStringLiteral("My Lover - Who do I LOVE?")}, page);
    sb_my_lover->setSizeGripEnabled(false);
    player_avatar_need_refresh_timer = new QTimer(page);
    player_avatar_need_refresh_timer->setObjectName(QStringLiteral("player_avatar_need_refresh_timer"));
    // Single shot: each start gives refresh_row_avatar one try after the interval. Both row slots
    // stop it first, so a wait for an earlier row never loads into the new one.
    player_avatar_need_refresh_timer->setSingleShot(true);
    player_avatar_need_refresh_timer->setInterval(ctx_.core.settings.interval(500));

    auto *grid = new QGridLayout(page);
    grid->addWidget(lbl_search, 0, 0);
    grid->addWidget(e_player_name_, 0, 1);
    grid->addWidget(btn_search, 0, 2);
    grid->addWidget(dbg_players, 1, 0, 1, 2);
    grid->addWidget(img_lover_avatar, 1, 2, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(lbl_set_my_lover_info2, 2, 0, 1, 2);
    grid->addWidget(btn_set_my_lover, 2, 2);
    grid->addWidget(lbl_set_my_lover_info3, 3, 0, 1, 3);
    grid->addWidget(sb_my_lover, 4, 0, 1, 3);
    // Row 1 stretches, so the results table takes any extra height.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *MyLoverTab::build_show_page()
{
    page_show_my_lover = new QWidget(ntbk_my_lover);
    page_show_my_lover->setObjectName(QStringLiteral("show_my_lover"));
    QWidget *page = page_show_my_lover;
    lbl_my_lover_txt = named_label(QStringLiteral("lbl_my_lover_txt"), QStringLiteral("My Lover:"), page);
    // The label starts as kNotSet, so tab_shown stays on the search page until lover_changed sets
    // a name.
    lbl_my_lover = named_label(QStringLiteral("lbl_my_lover"), kNotSet.toString(), page);
    img_my_lover_avatar = new AvatarImage(QStringLiteral("img_my_lover_avatar"), page, AvatarShape::Form::Circle);
    img_my_lover_avatar->setFixedSize(100, 100);
    img_my_lover_avatar->setAccessibleName(QStringLiteral("Avatar of my lover"));
    img_my_lover_avatar->follow_own_lover(ctx_.core);
    btn_remove_my_lover = button(QStringLiteral("btn_remove_my_lover"), QStringLiteral("Remove My Lover"), page);
    lbl_my_lover_info = named_label(QStringLiteral("lbl_my_lover_info"),
                                    QStringLiteral("Have a New Lover? Remove the current and set a new one."), page);

    QFont bold = lbl_my_lover->font();
    bold.setBold(true);
    lbl_my_lover->setFont(bold);

    auto *name = new QHBoxLayout;
    name->addWidget(lbl_my_lover_txt);
    name->addWidget(lbl_my_lover, 1);
    auto *column = new QVBoxLayout(page);
    column->addLayout(name);
    column->addWidget(img_my_lover_avatar, 0, Qt::AlignLeft);
    column->addWidget(btn_remove_my_lover, 0, Qt::AlignLeft);
    column->addWidget(lbl_my_lover_info);
    column->addStretch(1);
    return page;
}

void MyLoverTab::tab_shown()
{
    // A set lover wins. Otherwise the search page is reset only when it holds no results, so
    // coming back to the tab keeps an earlier search and its selection.
    if (lbl_my_lover->text() != kNotSet)
        show_my_lover_page();
    else if (ctx_.core.lover_handlers->players.isEmpty())
        reset_set_page();
}

void MyLoverTab::show_my_lover_page()
{
    ntbk_my_lover->setCurrentWidget(page_show_my_lover);
    // The picture is looked up by the label's text, so lover_changed must update the label before
    // calling this.
    img_my_lover_avatar->load_file(ctx_.core.avatars.lover_picture(lbl_my_lover->text()));
}

void MyLoverTab::reset_set_page()
{
    ntbk_my_lover->setCurrentWidget(page_set_my_lover);
    btn_set_my_lover->hide();
    e_player_name_->clear();
    e_player_name_->setFocus();
    sb_my_lover->set_panel(0, QStringLiteral("Results: ?"));
    img_lover_avatar->load_file(ctx_.core.avatars.default_picture(u"dnla.jpg"));
    // Called directly rather than through the edit's signal, so the mark and Search match the
    // now-empty field. The results model is not touched here; btn_searchClick clears it itself
    // before resetting.
    search_field_changed(e_player_name_->text());
}

void MyLoverTab::search_field_changed(const QString &text)
{
    // Empty text marks the field invalid and disables Search; any other text enables it.
    e_player_name_->set_valid(!text.isEmpty());
    btn_search->setEnabled(!text.isEmpty());
}

void MyLoverTab::btn_searchClick()
{
    LoverHandlers &lovers = *ctx_.core.lover_handlers;
    // An empty field clears the results and resets the page instead of asking the handlers.
    if (e_player_name_->text().isEmpty()) {
        lovers.players.clear();
        reset_set_page();
        return;
    }
    sb_my_lover->set_panel(0, QStringLiteral("Results: ?"));
    // The count shows "?" and Search and Set My Lover stay off until search_answered restores
    // them.
    btn_search->setEnabled(false);
    btn_set_my_lover->hide();
    lovers.search(e_player_name_->text());
}

void MyLoverTab::search_answered(const QString &results_text)
{
    // Runs after the handlers have filled players. With no results, any avatar wait is stopped and
    // the default picture shown; otherwise row 0 is selected and Set My Lover appears.
    if (ctx_.core.lover_handlers->players.isEmpty()) {
        player_avatar_need_refresh_timer->stop();
        img_lover_avatar->load_file(ctx_.core.avatars.default_picture(u"dnla.jpg"));
        btn_set_my_lover->hide();
    } else {
        dbg_players->selectRow(0);
        btn_set_my_lover->show();
    }
    sb_my_lover->set_panel(0, QStringLiteral("Results: ") + results_text);
    // Search comes back only if the field still holds text.
    btn_search->setEnabled(!e_player_name_->text().isEmpty());
}

void MyLoverTab::current_row_changed()
{
    // Any wait for the previous row is stopped first. Then one of three cases applies: an
    // empty-marker hash shows dla.jpg, a cached avatar with a matching hash shows at once, and
    // otherwise the timer starts.
    player_avatar_need_refresh_timer->stop();
    const FoundPlayer *p = ctx_.core.lover_handlers->players.at(dbg_players->currentIndex().row());
    if (!p)
        return;
    const AvatarCache &avatars = ctx_.core.avatars;
    if (is_empty_marker(p->player_avatar_hash))
        img_lover_avatar->load_file(avatars.default_picture(u"dla.jpg"));
    else if (avatars.holds_avatar(p->player_name, p->player_avatar_hash))
        img_lover_avatar->load_file(avatars.avatar_file(p->player_name));
    else
        player_avatar_need_refresh_timer->start(); // the download was asked for with the results
}

void MyLoverTab::refresh_row_avatar()
{
    // Stopped here too because this also runs from avatar_stored. Any stored file for the row's
    // player is loaded, without the hash match that current_row_changed requires.
    player_avatar_need_refresh_timer->stop();
    const FoundPlayer *p = ctx_.core.lover_handlers->players.at(dbg_players->currentIndex().row());
    // Only the row's own picture: the lover mirrors keep showing the lover.
    if (p && ctx_.core.avatars.has_avatar_file(p->player_name))
        img_lover_avatar->load_file(ctx_.core.avatars.avatar_file(p->player_name));
}

void MyLoverTab::lover_changed()
{
    const QString &lover = ctx_.core.session.my_lover;
    // An empty session lover shows kNotSet. The search page is reset only when the lover page was
    // current, so a lover cleared while the player is searching leaves the search alone.
    lbl_my_lover->setText(lover.isEmpty() ? kNotSet.toString() : lover);
    if (!lover.isEmpty())
        show_my_lover_page();
    else if (ntbk_my_lover->currentWidget() == page_show_my_lover)
        reset_set_page();
}

} // namespace dk
