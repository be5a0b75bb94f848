#include "ui/game/room_tab.h"

#include "core/admin/admin_handlers.h"
#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "ui/game/room_info_panel.h"
#include "ui/rng/game_verification_window.h"
#include "ui/windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVarLengthArray>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace dk {

namespace {

// Draws a players list's rows as plain lines of text: a full room repaints
// its visible rows with every broadcast, and the style's painting of an item
// cost many times its text.
class PlayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->setClipRect(option.rect);
        const QFontMetrics &metrics = option.fontMetrics;
        const int baseline = option.rect.top() + (option.rect.height() + metrics.ascent() - metrics.descent()) / 2;
        painter->drawText(QPoint(option.rect.left() + 3, baseline), index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 6,
                option.fontMetrics.height() + 2};
    }
};

} // namespace

RoomTab::RoomTab(UiContext &ctx, int room, QWidget *parent)
    : QWidget(parent)
    , room_(room)
{
    const QString code = room_info(room).code.toString();
    setObjectName(QStringLiteral("ts_room_") + code);

    info = new RoomInfoPanel(room, RoomInfoPanel::Variant::Room, this);

    pnl_players_balance = new QWidget(this);
    pnl_players_balance->setObjectName(QStringLiteral("pnl_players_balance_") + code);
    pnl_players_balance->setFixedWidth(190);
    auto *players = new QVBoxLayout(pnl_players_balance);
    players->setContentsMargins(0, 0, 0, 0);
    btn_join_game = new QPushButton(QStringLiteral("Join Game"), pnl_players_balance);
    btn_join_game->setObjectName(QStringLiteral("btn_join_game_") + code);
    lbl_players = new QLabel(QStringLiteral("Players: 0"), pnl_players_balance);
    lbl_players->setObjectName(QStringLiteral("lbl_players_") + code);
    lb_players_balance = new QListView(pnl_players_balance);
    lb_players_balance->setObjectName(QStringLiteral("lb_players_balance_") + code);
    lb_players_balance->setUniformItemSizes(true);
    lb_players_balance->setItemDelegate(new PlayerRowDelegate(lb_players_balance));
    lb_players_balance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lb_players_balance->setMouseTracking(true);
    lb_players_balance->setModel(ctx.core.game.room(room).players);
    players->addWidget(btn_join_game);
    players->addWidget(lbl_players);
    players->addWidget(lb_players_balance, 1);

    pnl_game_log = new QWidget(this);
    pnl_game_log->setObjectName(QStringLiteral("pnl_game_log_") + code);
    auto *log = new QVBoxLayout(pnl_game_log);
    log->setContentsMargins(0, 0, 0, 0);
    lbl_game_info = new QLabel(QStringLiteral(" Start: 2000 | End: 5000 | Rounds: 300"), pnl_game_log);
    lbl_game_info->setObjectName(QStringLiteral("lbl_game_info_") + code);
    game_log = new QPlainTextEdit(pnl_game_log);
    game_log->setObjectName(QStringLiteral("game_log_") + code);
    game_log->setReadOnly(true);
    // Nothing is ever undone in a log: keeping every insertion for it costs
    // time and memory at every broadcast.
    game_log->setUndoRedoEnabled(false);
    // Long lines wrap: a log scrolled sideways would hide where each starts.
    game_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(9);
    // A full house logs a thousand lines a round: Latin text in a fixed
    // pitch gains nothing from shaping (no kerning, no ligatures), which
    // was most of the cost of laying them out. Scripts that need it keep it.
    mono.setStyleStrategy(QFont::PreferNoShaping);
    game_log->setFont(mono);
    btn_verify_game = new QPushButton(QStringLiteral("Verify"), pnl_game_log);
    btn_verify_game->setObjectName(QStringLiteral("btn_verify_game_") + code);
    btn_verify_game->setToolTip(
        QStringLiteral("Regenerate this game's numbers and compare them with the rounds this client saw"));
    btn_verify_game->hide();
    auto *header = new QHBoxLayout;
    header->addWidget(lbl_game_info, 1);
    header->addWidget(btn_verify_game);
    log->addLayout(header);
    log->addWidget(game_log, 1);
    GameState &g = ctx.core.game;
    connect(&g, &GameState::after_game, btn_verify_game, [this, &g] {
        if (g.room(room_).room_state != u"2")
            return;
        finished_game_id_ = g.game_id;
        btn_verify_game->show();
    });
    connect(&g, &GameState::before_game, btn_verify_game, [this] { btn_verify_game->hide(); });
    connect(btn_verify_game, &QPushButton::clicked, this, [this, &ctx] {
        if (ctx.windows.game_verification)
            ctx.windows.game_verification->show_result(ctx.core.admin_handlers->verify_watched(finished_game_id_));
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(info);
    row->addWidget(pnl_players_balance);
    row->addWidget(pnl_game_log, 1);
}

namespace {

// Texts a turn of the event loop puts into a memo that catches up: about a
// millisecond's worth.
constexpr qsizetype kLogSlice = 100;

// A memo block costs far more than its characters, so single-line texts (a
// round's wins and bets, a join or an exit with the blank line its own line
// break leaves) go in a block per few of them, parted by line separators: the
// memo shows, copies and gives them back as line breaks all the same. A block
// never ends in a separator (its last text's line break ends the block), and
// a text with line breaks inside (an announcement) keeps a block per line as
// ever: a separator right after a rule line that fills the memo's width would
// widen it.
constexpr qsizetype kTextsPerBlock = 16;

struct LogText {
    QStringView body; // without the one line break it may end in
    bool breaks = false; // it ends in a line break
    bool one_line = false;
};

LogText log_text(QStringView text)
{
    LogText t{text};
    if (t.body.endsWith(u"\r\n"))
        t.body.chop(2), t.breaks = true;
    else if (t.body.endsWith(u'\n'))
        t.body.chop(1), t.breaks = true;
    t.one_line = !t.body.contains(u'\n') && !t.body.contains(u'\r');
    return t;
}

void append_texts(QPlainTextEdit *log, const QStringList &texts)
{
    qsizetype size = 0;
    QVarLengthArray<LogText, 128> parts;
    parts.reserve(texts.size());
    for (const QString &t : texts) {
        size += t.size() + 1;
        parts.append(log_text(t));
    }
    QString all;
    all.reserve(size);
    qsizetype in_block = 0; // single-line texts in the block being filled
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const LogText &text = parts[i];
        if (!text.one_line) {
            if (i > 0)
                all += u'\n';
            all += QString(texts[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            in_block = 0;
            continue;
        }
        if (i > 0)
            all += in_block > 0 ? QChar(QChar::LineSeparator) : QChar(u'\n');
        all += text.body;
        ++in_block;
        const bool next_joins = i + 1 < parts.size() && in_block < kTextsPerBlock && parts[i + 1].one_line;
        if (!next_joins)
            in_block = 0;
        if (text.breaks)
            all += next_joins ? QChar(QChar::LineSeparator) : QChar(u'\n');
    }
    log->appendPlainText(all);
}

} // namespace

bool RoomTab::log_out_of_sight() const
{
    return window()->isVisible() && !isVisible();
}

void RoomTab::append_log(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    // A memo fills at the cost of its lines, seen or not: a room in the
    // background takes a few texts at once, and keeps a full room's batch
    // (and whatever follows it) until it comes to the front.
    if (log_texts_waiting() > 0 || (texts.size() > kLogSlice && log_out_of_sight())) {
        waiting_ += texts;
        return;
    }
    append_texts(game_log, texts);
}

void RoomTab::scroll_log_to_end()
{
    if (log_texts_waiting() > 0) {
        scroll_waiting_ = true;
        return;
    }
    QScrollBar *bar = game_log->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void RoomTab::clear_log()
{
    waiting_.clear();
    waiting_next_ = 0;
    scroll_waiting_ = false;
    game_log->clear();
}

void RoomTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!slice_scheduled_)
        append_waiting_slice();
}

void RoomTab::append_waiting_slice()
{
    slice_scheduled_ = false;
    if (log_texts_waiting() == 0 || log_out_of_sight())
        return;
    const qsizetype n = std::min(kLogSlice, log_texts_waiting());
    append_texts(game_log, waiting_.mid(waiting_next_, n));
    waiting_next_ += n;
    if (log_texts_waiting() > 0) {
        slice_scheduled_ = true;
        QTimer::singleShot(0, this, &RoomTab::append_waiting_slice);
        return;
    }
    waiting_.clear();
    waiting_next_ = 0;
    if (std::exchange(scroll_waiting_, false))
        scroll_log_to_end();
}

} // namespace dk
