/*
 * Regenerates 1000 numbers from three generator parameters, typed in or taken from a finished game
 * in the admin journal. The list goes to a numbers memo and the per-bet counts to a stat-label
 * grid. An event filter on the three fields drops typed non-digits and warns about an out-of-range
 * value when the focus moves to another control. The Generate button is enabled only while all
 * three fields parse as 32-bit integers.
 */
#include "ui/rng/rng_tester.h"

#include "core/admin/admin_handlers.h"
#include "core/net/wire_values.h"
#include "core/rng/rng.h"
#include "core/session/client_core.h"
#include "core/table/bet_texts.h"
#include "ui/rng/numbers_memo.h"
#include "ui/table/stat_label_grid.h"
#include "ui/widgets/desktop.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk {

Tf_rng_tester::Tf_rng_tester(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_rng_tester"));
    setWindowTitle(QStringLiteral("RNG Tester"));

    auto *params = new QGridLayout;
    // Each field gets its caption in row 0 and its edit in row 1 of the given column. The window
    // filters its events, and each text change rechecks the button.
    auto field = [this, params](const char *name, const char *caption, int column) {
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->installEventFilter(this);
        label->setBuddy(edit);
        params->addWidget(label, 0, column);
        params->addWidget(edit, 1, column);
        connect(edit, &QLineEdit::textChanged, this, &Tf_rng_tester::fields_changed);
        return edit;
    };
    e_k1 = field("e_k1", "K1:", 0);
    e_k2 = field("e_k2", "K2:", 1);
    e_randseed = field("e_randseed", "Rand Seed:", 2);
    fields_ = {e_k1, e_k2, e_randseed};

    btn_generate_1000 = new QPushButton(QStringLiteral("Generate Random Numbers"), this);
    btn_generate_1000->setObjectName(QStringLiteral("btn_generate_1000"));
    btn_generate_1000->setEnabled(false);
    connect(btn_generate_1000, &QPushButton::clicked, this, [this] { generate_clicked(); });
    params->addWidget(btn_generate_1000, 1, 3);

    auto *load_label = new QLabel(QStringLiteral("Load game:"), this);
    cmb_load_game = new QComboBox(this);
    cmb_load_game->setObjectName(QStringLiteral("cmb_load_game"));
    cmb_load_game->setAccessibleName(load_label->text());
    cmb_load_game->setMinimumContentsLength(28);
    load_label->setBuddy(cmb_load_game);
    params->addWidget(load_label, 0, 4);
    params->addWidget(cmb_load_game, 1, 4);
    params->setColumnStretch(5, 1);
    // activated fires only on a user's choice, so the setCurrentIndex in refresh_watched_games
    // never loads a game.
    connect(cmb_load_game, &QComboBox::activated, this, &Tf_rng_tester::load_watched_game);
    // Journal changes while hidden are skipped, because showEvent rebuilds the list anyway.
    connect(&ctx.core.admin_handlers->journal, &GameJournal::changed, this, [this] {
        if (isVisible())
            refresh_watched_games();
    });

    auto *numbers_heading = new QLabel(QStringLiteral("Generated Random Numbers:"), this);
    m_numbers = new NumbersMemo(QStringLiteral("m_numbers"), this);
    m_numbers->setAccessibleName(numbers_heading->text());
    m_numbers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_numbers->setMaximumHeight(120);

    labels = new StatLabelGrid(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(params);
    layout->addWidget(numbers_heading);
    layout->addWidget(m_numbers);
    layout->addWidget(labels, 1);
}

bool Tf_rng_tester::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Only the three parameter fields are filtered; events of any other object go straight to the
    // base class.
    if (edit && std::find(fields_.begin(), fields_.end(), edit) != fields_.end()) {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Only digits are typed; backspace and keys that type nothing pass.
            if (text.size() == 1 && text[0].isPrint() && !text[0].isDigit())
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Only a move to another control leaves the field; the window
            // losing the focus (or a message box) does not.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                field_left(edit);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tf_rng_tester::showEvent(QShowEvent *event)
{
    refresh_watched_games();
    QWidget::showEvent(event);
}

void Tf_rng_tester::refresh_watched_games()
{
    // The selection is remembered by game id rather than by row, because every row is rebuilt from
    // the journal.
    const QString current = cmb_load_game->currentData().toString();
    cmb_load_game->clear();
    cmb_load_game->addItem(QStringLiteral("-"));
    for (const WatchedGame &g : ctx_.core.admin_handlers->journal.finished_games()) {
        cmb_load_game->addItem(g.game_id + QStringLiteral("  (") + g.start_text() + u')', g.game_id);
        // The parameters sit under a second role in the order k1, k2, seed, the order
        // load_watched_game reads them back.
        cmb_load_game->setItemData(cmb_load_game->count() - 1, QStringList{g.k1, g.k2, g.seed}, Qt::UserRole + 1);
    }
    const int at = cmb_load_game->findData(current);
    // Any result not above 0, whether not found or the placeholder itself, falls back to the "-"
    // row at 0.
    cmb_load_game->setCurrentIndex(at > 0 ? at : 0);
}

void Tf_rng_tester::load_watched_game(int index)
{
    const QStringList parameters = cmb_load_game->itemData(index, Qt::UserRole + 1).toStringList();
    // Row 0 is the placeholder with no parameters; a row whose data is not exactly three strings
    // is ignored too.
    if (index <= 0 || parameters.size() != 3)
        return;
    load_and_run(parameters[0], parameters[1], parameters[2], cmb_load_game->itemData(index).toString());
}

void Tf_rng_tester::fields_changed()
{
    bool all_valid = true;
    for (QLineEdit *f : fields_)
        all_valid = all_valid && to_int32(f->text()).has_value();
    btn_generate_1000->setEnabled(all_valid);
}

void Tf_rng_tester::field_left(QLineEdit *field)
{
    // checking_ blocks re-entry from the focus changes the warning itself causes; a hidden window
    // or a valid value needs no warning.
    if (checking_ || !isVisible() || to_int32(field->text()))
        return;
    checking_ = true;
    // The focus is set both before and after the warning, so the field holds it once the warning
    // is closed.
    field->setFocus();
    ctx_.desktop.warn(this, bet_texts::kRngValueRange);
    field->setFocus();
    checking_ = false;
}

bool Tf_rng_tester::generate_clicked()
{
    // An empty field ends the action silently, without the warning given below for bad values.
    for (QLineEdit *f : fields_) {
        if (f->text().isEmpty())
            return false;
    }
    const auto k1 = to_int32(e_k1->text());
    const auto k2 = to_int32(e_k2->text());
    const auto seed = to_int32(e_randseed->text());
    if (!k1 || !k2 || !seed) {
        // Only values from outside get here (typed ones keep the button
        // disabled): the last list and title stay, and the player is told.
        ctx_.desktop.warn(this, bet_texts::kRngValueRange);
        return false;
    }
    // The plain title marks numbers from typed values; load_and_run replaces it with the game id
    // after a successful run.
    setWindowTitle(QStringLiteral("RNG TESTER"));
    generate(*k1, *k2, *seed, 1000);
    return true;
}

void Tf_rng_tester::generate(std::int32_t k1, std::int32_t k2, std::int32_t seed, int count)
{
    const RngRun run = generate_numbers(k1, k2, seed, count);
    labels->set_counts(run.counts, false);
    m_numbers->set_list(run.list_text());
}

void Tf_rng_tester::load_and_run(const QString &k1, const QString &k2, const QString &seed, const QString &game_id)
{
    e_k1->setText(k1);
    e_k2->setText(k2);
    e_randseed->setText(seed);
    // Setting the texts fires fields_changed, so the button follows the loaded values. A failed
    // generation leaves the title as it was.
    if (generate_clicked())
        setWindowTitle(QStringLiteral("RNG Tester | Game Id: ") + game_id);
}

} // namespace dk
