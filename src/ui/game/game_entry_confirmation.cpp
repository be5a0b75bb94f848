/*
 * Builds the modal dialog shown before entering a game: the player's and the lover's avatars and
 * names, a fixed note on play modes, and a line giving the current mode. Continue accepts the
 * dialog and Cancel rejects it, leaving the caller to act on the result. Names are refreshed on
 * login_completed and lover_changed, while the mode line is rebuilt on every show. Both paths
 * treat a lover that is empty or the empty marker as none.
 */
#include "ui/game/game_entry_confirmation.h"

#include "core/net/wire_text.h"
#include "core/session/client_core.h"
#include "ui/widgets/avatar_image.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk {

Tf_game_entry_confirmation::Tf_game_entry_confirmation(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_game_entry_confirmation"));
    setWindowTitle(QStringLiteral("Game Entry Confirmation"));
    // ApplicationModal blocks input to every other window while the dialog is open.
    setWindowModality(Qt::ApplicationModal);
    // Without autofill the black Window colour set below would not be painted as the background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    img_my_avatar = new AvatarImage(QStringLiteral("img_my_avatar"), this);
    img_my_avatar->setFixedSize(120, 120);
    // Each avatar keeps itself in step with the session through AvatarImage.
    img_my_avatar->follow_own_avatar(ctx.core);
    img_my_lover_avatar = new AvatarImage(QStringLiteral("img_my_lover_avatar"), this);
    img_my_lover_avatar->setFixedSize(120, 120);
    img_my_lover_avatar->follow_own_lover(ctx.core);
    // "-" is shown until render_names runs on the first login or lover signal.
    lbl_player_name = new QLabel(QStringLiteral("-"), this);
    lbl_player_name->setObjectName(QStringLiteral("lbl_player_name"));
    lbl_my_lover = new QLabel(QStringLiteral("-"), this);
    lbl_my_lover->setObjectName(QStringLiteral("lbl_my_lover"));
    for (QLabel *l : {lbl_player_name, lbl_my_lover})
        l->setAlignment(Qt::AlignCenter);

    auto *people = new QGridLayout;
    auto *me = new QLabel(QStringLiteral("Me"), this);
    auto *lover = new QLabel(QStringLiteral("My Lover"), this);
    me->setAlignment(Qt::AlignCenter);
    lover->setAlignment(Qt::AlignCenter);
    people->addWidget(me, 0, 0);
    people->addWidget(lover, 0, 1);
    people->addWidget(img_my_avatar, 1, 0, Qt::AlignCenter);
    people->addWidget(img_my_lover_avatar, 1, 1, Qt::AlignCenter);
    people->addWidget(lbl_player_name, 2, 0);
    people->addWidget(lbl_my_lover, 2, 1);

    memo_game_play_mode_info = new QPlainTextEdit(this);
    memo_game_play_mode_info->setObjectName(QStringLiteral("memo_game_play_mode_info"));
    memo_game_play_mode_info->setReadOnly(true);
    memo_game_play_mode_info->setPlainText(
        QStringLiteral("Note: The Game Play Mode depends on whether the player has designated a 'Lover' \n"
                       "or not in their account settings. If a 'Lover' is set (under 'My Account' -> 'My \n"
                       "Lover'), the game will be played in Fan Support Mode upon joining. If no 'Lover' is \n"
                       "designated, the game defaults to Individual Play Mode. Players can switch between \n"
                       "these modes in 'My Account' -> 'My Lover' settings."));
    memo_game_play_mode_info->setFixedHeight(96);
    lbl_current_game_play_mode_info = new QLabel(this);
    lbl_current_game_play_mode_info->setObjectName(QStringLiteral("lbl_current_game_play_mode_info"));
    lbl_current_game_play_mode_info->setWordWrap(true);

    btn_continue_with_the_game = new QPushButton(QStringLiteral("Continue with The Game"), this);
    btn_continue_with_the_game->setObjectName(QStringLiteral("btn_continue_with_the_game"));
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(btn_continue_with_the_game, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_continue_with_the_game);
    buttons->addWidget(btn_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(people);
    layout->addWidget(memo_game_play_mode_info);
    layout->addWidget(lbl_current_game_play_mode_info);
    layout->addLayout(buttons);
    resize(560, 430);

    // Both signals feed one method, which reads the name and the lover afresh each time.
    connect(&ctx.core.session, &SessionState::login_completed, this, &Tf_game_entry_confirmation::render_names);
    connect(&ctx.core.session, &SessionState::lover_changed, this, &Tf_game_entry_confirmation::render_names);
}

void Tf_game_entry_confirmation::render_names()
{
    const SessionState &s = ctx_.core.session;
    lbl_player_name->setText(s.my_player_name);
    const bool none = s.my_lover.isEmpty() || is_empty_marker(s.my_lover);
    // A lover that is empty or the empty marker is shown as "-".
    lbl_my_lover->setText(none ? QStringLiteral("-") : s.my_lover);
}

void Tf_game_entry_confirmation::showEvent(QShowEvent *event)
{
    const QString &lover = ctx_.core.session.my_lover;
    // Computed at each show, so the mode line reflects the session as it is when the dialog opens.
    const bool with_lover = !lover.isEmpty() && !is_empty_marker(lover);
    lbl_current_game_play_mode_info->setText(
        with_lover ? QStringLiteral("You are currently set to play in Fan Support Mode, splitting winnings evenly with "
                                    "your designated lover.")
                   : QStringLiteral("You are currently set to play in Individual Mode, where any winnings earned "
                                    "belong entirely to you."));
    QPalette p = lbl_current_game_play_mode_info->palette();
    // Yellow marks the shared Fan Support Mode and white the Individual Mode.
    p.setColor(QPalette::WindowText, with_lover ? QColor(Qt::yellow) : QColor(Qt::white));
    lbl_current_game_play_mode_info->setPalette(p);
    // The text and colour are set before the base showEvent, so they are already in place when the
    // dialog appears.
    QDialog::showEvent(event);
}

} // namespace dk
