/*
 * Shows one verification result in a top-level window. The game id goes into the title and the
 * summary into a larger bold label coloured by outcome. The regenerated numbers appear as a
 * read-only comma-separated list. The context parameter is accepted but not kept.
 */
#include "ui/rng/game_verification_window.h"

#include "core/rng/game_verification.h"
#include "ui/widgets/named_label.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace dk {

Tf_game_verification::Tf_game_verification(UiContext &, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Tf_game_verification"));
    setWindowTitle(QStringLiteral("Verify Game"));
    lbl_verify_result = named_label(QStringLiteral("lbl_verify_result"), QString(), this);
    lbl_verify_result->setWordWrap(true);
    QFont bold = lbl_verify_result->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lbl_verify_result->setFont(bold);
    auto *heading = new QLabel(QStringLiteral("Generated Random Numbers:"), this);
    m_verify_numbers = new QPlainTextEdit(this);
    m_verify_numbers->setObjectName(QStringLiteral("m_verify_numbers"));
    m_verify_numbers->setAccessibleName(heading->text());
    m_verify_numbers->setReadOnly(true);
    heading->setBuddy(m_verify_numbers);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_verify_result);
    layout->addWidget(heading);
    layout->addWidget(m_verify_numbers, 1);
    resize(520, 300);
}

void Tf_game_verification::show_result(const GameVerification &result)
{
    setWindowTitle(QStringLiteral("Verify Game | Game Id: ") + result.game_id);
    lbl_verify_result->setText(result.summary());
    QPalette p = lbl_verify_result->palette();
    const bool bad = result.outcome == GameVerification::Outcome::Differs ||
                     result.outcome == GameVerification::Outcome::BadParameters;
    const bool good = result.outcome == GameVerification::Outcome::AllMatch;
    // Differs and BadParameters paint the summary red and AllMatch green. Any other outcome takes
    // the window's own text colour, which also clears a colour left by an earlier result.
    p.setColor(QPalette::WindowText, bad ? QColor(0xb0, 0x10, 0x10) : good ? QColor(0x10, 0x80, 0x20) : palette().color(QPalette::WindowText));
    lbl_verify_result->setPalette(p);
    QStringList numbers;
    numbers.reserve(result.numbers.size());
    for (int n : result.numbers)
        numbers << QString::number(n);
    // Numbers are joined with commas and no spaces, for instance 7,0,31.
    m_verify_numbers->setPlainText(numbers.join(u','));
    // Calling this again while the window is open replaces the contents and brings it forward.
    show();
    raise();
    activateWindow();
}

} // namespace dk
