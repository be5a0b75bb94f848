/*
 * Shows a dialog listing each bet kind's name, payout and smallest and largest bet in a
 * four-column grid. The constructor fills min and max from BetLimits::defaults() and keeps those
 * labels per kind in min_ and max_. refresh_limits, run on limits_changed, rewrites them from the
 * game's bet_limits. max_caption reads the label text, so until the first refresh it returns the
 * default.
 */
#include "ui/table/table_limits.h"

#include "core/session/client_core.h"

#include <QGridLayout>
#include <QLabel>

namespace dk {

Tf_roulette_table_limits::Tf_roulette_table_limits(UiContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_roulette_table_limits"));
    setWindowTitle(QStringLiteral("Roulette Table Limits"));
    // A pop-up beside the table: it never takes the focus from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("QDialog { background: #10301c; } QLabel { color: white; }"));

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(3);
    auto *heading = new QLabel(QStringLiteral("   BETS                       PAYS/MIN BET/MAX BET"), this);
    heading->setObjectName(QStringLiteral("lbl_limits_heading"));
    QFont mono = heading->font();
    mono.setBold(true);
    heading->setFont(mono);
    grid->addWidget(heading, 0, 0, 1, 4);

    const BetLimits defaults = BetLimits::defaults();
    int row = 1;
    for (const BetKindInfo &k : BetCatalogue::kinds()) {
        // Object names come from the stem: "lbl_" + stem for the name, with "_pays", "_min" or
        // "_max" added for the other three.
        const QString stem = k.label_stem.toString();
        auto label = [this](const QString &name, const QString &caption) {
            auto *l = new QLabel(caption, this);
            l->setObjectName(name);
            return l;
        };
        QLabel *name = label(QStringLiteral("lbl_") + stem, k.limits_row_name.toString());
        QLabel *pays = label(QStringLiteral("lbl_") + stem + QStringLiteral("_pays"), k.payout_text.toString());
        QLabel *min = label(QStringLiteral("lbl_") + stem + QStringLiteral("_min"), QString::number(defaults.min(k.kind)));
        QLabel *max = label(QStringLiteral("lbl_") + stem + QStringLiteral("_max"), QString::number(defaults.max(k.kind)));
        for (QLabel *l : {pays, min, max})
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, row, 0);
        grid->addWidget(pays, row, 1);
        grid->addWidget(min, row, 2);
        grid->addWidget(max, row, 3);
        // Both arrays are indexed by the kind's value, so min_label, max_label and max_caption
        // find a label only for kinds listed in the catalogue.
        min_[std::size_t(k.kind)] = min;
        max_[std::size_t(k.kind)] = max;
        ++row;
    }
    // New limits arrive with the game data, also while the window is closed.
    connect(&ctx.core.game, &GameState::limits_changed, this, &Tf_roulette_table_limits::refresh_limits);
}

void Tf_roulette_table_limits::refresh_limits()
{
    // refresh_limits walks the same catalogue kinds the constructor used, so it touches only
    // labels that were created.
    const BetLimits &limits = ctx_.core.game.bet_limits;
    for (const BetKindInfo &k : BetCatalogue::kinds()) {
        min_[std::size_t(k.kind)]->setText(QString::number(limits.min(k.kind)));
        max_[std::size_t(k.kind)]->setText(QString::number(limits.max(k.kind)));
    }
}

QString Tf_roulette_table_limits::max_caption(BetKind kind) const
{
    return max_[std::size_t(kind)]->text();
}

} // namespace dk
