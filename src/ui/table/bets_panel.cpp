/*
 * Builds the betting area and keeps it in step with the bets state. Every BetsState::changed
 * signal runs sync, which copies the book's bet lines and round total, shows or hides Rebet, and
 * sets the status label. The command buttons reach the board's BetController through the window at
 * click time, so they do nothing when the window has no BoardPanel. An unconfirmed status flashes
 * by toggling its visibility on each timer tick until the bets are confirmed or the status is
 * reset. The event filter hides unplaced chips when the pointer enters the list or its labels.
 */
#include "ui/table/bets_panel.h"

#include "core/session/client_core.h"
#include "core/table/bet_texts.h"
#include "core/table/table_handlers.h"
#include "ui/table/bet_controller.h"
#include "ui/table/board_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace dk {

BetsPanel::BetsPanel(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("game"));

    bet_lines = new QStringListModel(this);
    lb_current_round_bets = new QListView(this);
    lb_current_round_bets->setObjectName(QStringLiteral("lb_current_round_bets"));
    lb_current_round_bets->setModel(bet_lines);
    lb_current_round_bets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lb_current_round_bets->setSelectionMode(QAbstractItemView::SingleSelection);
    lb_current_round_bets->setMinimumHeight(60);

    // Until the first sync, the caption reads the total prefix followed by 0, and the tag is 0.
    lbl_current_round_bets = new QLabel(bet_texts::kRoundTotalPrefix + u'0', this);
    lbl_current_round_bets->setObjectName(QStringLiteral("lbl_current_round_bets"));
    lbl_current_round_bets->setProperty("tag", qint64(0));
    QFont bold = lbl_current_round_bets->font();
    bold.setBold(true);
    lbl_current_round_bets->setFont(bold);

    lbl_current_round_bets_status = new QLabel(this);
    lbl_current_round_bets_status->setObjectName(QStringLiteral("lbl_current_round_bets_status"));
    lbl_current_round_bets_status->setFont(bold);
    lbl_current_round_bets_status->hide();

    unconfirmed_bets_flash_timer = new QTimer(this);
    unconfirmed_bets_flash_timer->setObjectName(QStringLiteral("unconfirmed_bets_flash_timer"));
    // The tick length comes from the settings, with 1000 ms as the base.
    unconfirmed_bets_flash_timer->setInterval(ctx.core.settings.interval(1000));
    connect(unconfirmed_bets_flash_timer, &QTimer::timeout, this,
            [this] { lbl_current_round_bets_status->setVisible(lbl_current_round_bets_status->isHidden()); });

    pnl_bets_commands = new QWidget(this);
    pnl_bets_commands->setObjectName(QStringLiteral("pnl_bets_commands"));
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), pnl_bets_commands);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    btn_confirm_bets = button("btn_confirm_bets", "Confirm Bets");
    btn_rebet = button("btn_rebet", "Rebet");
    btn_clear_all_bets = button("btn_clear_all_bets", "Clear All Bets");
    btn_clear_selected_bet = button("btn_clear_selected_bet", "Clear Bet");
    // Ctrl+Return confirms wherever the window's focus is. The board also routes that key here
    // through confirm_from_keys.
    btn_confirm_bets->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    btn_confirm_bets->setToolTip(QStringLiteral("Confirm Bets (Ctrl+Enter)"));
    // Rebet stays hidden until sync sees that a rebet is offered.
    btn_rebet->hide();

    auto *commands = new QGridLayout(pnl_bets_commands);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addWidget(btn_confirm_bets, 0, 0);
    commands->addWidget(btn_rebet, 0, 1);
    commands->addWidget(btn_clear_selected_bet, 1, 0);
    commands->addWidget(btn_clear_all_bets, 1, 1);

    auto *left = new QVBoxLayout;
    auto *heading = new QHBoxLayout;
    heading->addWidget(lbl_current_round_bets);
    heading->addStretch();
    heading->addWidget(lbl_current_round_bets_status);
    left->addLayout(heading);
    left->addWidget(lb_current_round_bets, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(left, 1);
    layout->addWidget(pnl_bets_commands, 0, Qt::AlignTop);

    connect(btn_confirm_bets, &QPushButton::clicked, this, [this] {
        // Its shortcut must not confirm (again) while the commands are put away.
        if (!btn_confirm_bets->isVisibleTo(window()))
            return;
        if (BoardPanel *b = board())
            b->controller().confirm();
    });
    connect(btn_rebet, &QPushButton::clicked, this, [this] {
        if (BoardPanel *b = board())
            b->controller().rebet();
    });
    connect(btn_clear_all_bets, &QPushButton::clicked, this, [this] {
        if (BoardPanel *b = board())
            b->controller().clear_all();
    });
    connect(btn_clear_selected_bet, &QPushButton::clicked, this, [this] {
        if (BoardPanel *b = board())
            b->controller().clear_selected(selected_line());
    });

    // Pointing at the betting area puts the revealed bets away again.
    for (QWidget *w : {static_cast<QWidget *>(lb_current_round_bets), static_cast<QWidget *>(lbl_current_round_bets),
                       static_cast<QWidget *>(lbl_current_round_bets_status)})
        w->installEventFilter(this);

    // This connection is what keeps the panel current; nothing else calls sync.
    connect(&ctx.core.bets, &BetsState::changed, this, &BetsPanel::sync);
}

BoardPanel *BetsPanel::board() const
{
    // The search covers the whole window and takes the first BoardPanel it finds, or null.
    return window()->findChild<BoardPanel *>();
}

bool BetsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (BoardPanel *b = board())
            b->hide_unchecked_bets();
    }
    // The filter only reacts to Enter; every event still goes on to its widget.
    return QWidget::eventFilter(watched, event);
}

QString BetsPanel::selected_line() const
{
    const QModelIndexList selected = lb_current_round_bets->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    // With single selection there is at most one index, and its display text is the bet line.
    return selected.first().data().toString();
}

void BetsPanel::sync_lines(const QStringList &lines)
{
    // Both lists are sorted; rows are removed and inserted one by one so the
    // player's selection stays where it was.
    const QStringList current = bet_lines->stringList();
    if (current == lines)
        return;
    // Rows are removed from the end so that a removal never shifts rows not yet checked. Example:
    // current [A, B, C] and new [A, C, D]. B is removed, giving [A, C]. Then A and C match at rows
    // 0 and 1, and D is inserted at row 2.
    for (int row = int(current.size()) - 1; row >= 0; --row) {
        if (!lines.contains(current[row]))
            bet_lines->removeRows(row, 1);
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (i < bet_lines->rowCount() && bet_lines->index(i).data().toString() == lines[i])
            continue;
        // A row is inserted wherever the model differs from the new list. This relies on both
        // lists being sorted in the same order.
        bet_lines->insertRows(i, 1);
        bet_lines->setData(bet_lines->index(i), lines[i]);
    }
}

void BetsPanel::sync()
{
    const BetsState &s = ctx_.core.bets;
    const BetBook &book = ctx_.core.table_handlers->book();
    sync_lines(book.bet_lines());
    lbl_current_round_bets->setText(book.round_total_caption());
    // The "tag" property holds the raw round total next to the formatted caption.
    lbl_current_round_bets->setProperty("tag", s.round_total);
    btn_rebet->setVisible(s.rebet_offered);

    switch (s.bets_state) {
    case BetsState::Unconfirmed:
        // The flash starts only on entering Unconfirmed. Later syncs in the same state neither
        // restart it nor force the label back into view.
        if (!unconfirmed_bets_flash_timer->isActive()) {
            lbl_current_round_bets_status->setText(bet_texts::kBetsUnconfirmed);
            lbl_current_round_bets_status->setStyleSheet(QStringLiteral("color: #ff5252;"));
            lbl_current_round_bets_status->show();
            unconfirmed_bets_flash_timer->start();
        }
        break;
    case BetsState::Confirmed:
        unconfirmed_bets_flash_timer->stop();
        lbl_current_round_bets_status->setText(bet_texts::kBetsConfirmed);
        lbl_current_round_bets_status->setStyleSheet(QStringLiteral("color: #00c853;"));
        lbl_current_round_bets_status->show();
        break;
    // Every other state clears the label and stops the flash.
    default: reset_round_bets_status();
    }
}

void BetsPanel::reset_round_bets_status()
{
    unconfirmed_bets_flash_timer->stop();
    lbl_current_round_bets_status->clear();
    lbl_current_round_bets_status->hide();
}

void BetsPanel::withdraw_all_bets()
{
    // The book is cleared only when something is placed, but the unplaced chips are hidden in
    // either case.
    if (!ctx_.core.bets.placed.isEmpty())
        ctx_.core.table_handlers->book().clear_all();
    if (BoardPanel *b = board())
        b->hide_unchecked_bets();
}

} // namespace dk
