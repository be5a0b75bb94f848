// The notebook under the board: the count-down before the game, the betting
// area, and the count-down to the table's automatic closing.

#include "ui/table/roulette_window.h"

#include "ui/table/bets_panel.h"
#include "ui/widgets/named_label.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk {

// Builds the three pages, before-game, betting and auto-close. The order of the addWidget calls at
// the end fixes their stack indexes 0, 1 and 2.
void Tf_roulette::build_pages()
{
    ntbk_roulette = new QStackedWidget(this);
    ntbk_roulette->setObjectName(QStringLiteral("ntbk_roulette"));

    page_before_game = new QWidget(ntbk_roulette);
    page_before_game->setObjectName(QStringLiteral("before_game"));
    lbl_before_game_seconds = named_label(QStringLiteral("lbl_before_game_seconds"), QStringLiteral("0"), page_before_game);
    lbl_before_game_info =
        named_label(QStringLiteral("lbl_before_game_info"), QStringLiteral("Be ready the game will start shortly"), page_before_game);
    before_game_progress_bar = new QProgressBar(page_before_game);
    before_game_progress_bar->setObjectName(QStringLiteral("before_game_progress_bar"));
    // The bars show no text; the seconds label beside them carries the number.
    before_game_progress_bar->setTextVisible(false);

    // The betting page is a BetsPanel that shares the window's context.
    page_game = new BetsPanel(ctx_, ntbk_roulette);

    page_auto_close = new QWidget(ntbk_roulette);
    page_auto_close->setObjectName(QStringLiteral("auto_close"));
    lbl_auto_close_roulette_table_info = named_label(QStringLiteral("lbl_auto_close_roulette_table_info"),
                                               QStringLiteral("Auto Close Roulette Table Started"), page_auto_close);
    lbl_auto_close_roulette_table_seconds =
        named_label(QStringLiteral("lbl_auto_close_roulette_table_seconds"), QStringLiteral("0"), page_auto_close);
    auto_close_roulette_table_progress_bar = new QProgressBar(page_auto_close);
    auto_close_roulette_table_progress_bar->setObjectName(QStringLiteral("auto_close_roulette_table_progress_bar"));
    auto_close_roulette_table_progress_bar->setTextVisible(false);

    // Both count-down pages share one look: a bold seconds font 14 points larger, centred text,
    // and the info, seconds and bar stacked between equal stretches, so the group sits vertically
    // centred.
    auto countdown_page = [](QWidget *page, QLabel *info, QLabel *seconds, QProgressBar *bar) {
        QFont f = seconds->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 14);
        seconds->setFont(f);
        seconds->setAlignment(Qt::AlignCenter);
        info->setAlignment(Qt::AlignCenter);
        auto *l = new QVBoxLayout(page);
        l->addStretch(1);
        l->addWidget(info);
        l->addWidget(seconds);
        l->addWidget(bar);
        l->addStretch(1);
    };
    // The lambda only styles and lays out, so the widgets must already exist, as they do here.
    countdown_page(page_before_game, lbl_before_game_info, lbl_before_game_seconds, before_game_progress_bar);
    countdown_page(page_auto_close, lbl_auto_close_roulette_table_info, lbl_auto_close_roulette_table_seconds,
                   auto_close_roulette_table_progress_bar);

    ntbk_roulette->addWidget(page_before_game);
    ntbk_roulette->addWidget(page_game);
    ntbk_roulette->addWidget(page_auto_close);
    // The stack never gets shorter than 150 pixels, whichever page is showing.
    ntbk_roulette->setMinimumHeight(150);
}

} // namespace dk
