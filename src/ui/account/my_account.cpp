/*
 * Builds the account dialog's profile tab, wires its fields to AccountHandlers and the session,
 * and sends the filled form. The player name's settled text and both passwords are judged locally.
 * Whether a name or e-mail is free is asked of the handlers when the field loses focus, and the
 * answer comes back through player_name_checked and email_checked. Send checks the fields,
 * disables the button panel and hands an AccountForm to send_account; account_saved or
 * account_failed enables the panel again. Each opening re-centres the dialog, clears the marks and
 * picks the tabs for the session's account mode, and login_completed fills the fields.
 */
#include "ui/account/my_account.h"

#include "core/account/account_handlers.h"
#include "core/session/client_core.h"
#include "ui/account/my_lover_tab.h"
#include "ui/account/rule_edit.h"
#include "ui/account/set_my_avatar.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/password_echo.h"
#include "ui/windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {
namespace {

// The object name is set only when one is given, so caption labels keep Qt's empty default.
QLabel *label(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A grey hint built on label(), so it never carries an object name.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = label(text, parent);
    l->setStyleSheet(QStringLiteral("color: #888;"));
    return l;
}

} // namespace

Tf_my_account::Tf_my_account(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_my_account"));
    setWindowTitle(QStringLiteral("My Account"));
    pgc_my_account = new QTabWidget(this);
    pgc_my_account->setObjectName(QStringLiteral("pgc_my_account"));
    // The profile tab is built before any connect below, because every connection dereferences the
    // field and button pointers it fills; wiring first would connect null senders.
    ts_my_profile = build_profile_tab();
    ts_my_lover = new MyLoverTab(ctx, this);
    // An alias of the lover tab's own label, not a copy: both pointers name the same QLabel.
    lbl_my_lover = ts_my_lover->lbl_my_lover;
    pgc_my_account->addTab(ts_my_profile, QStringLiteral("My Profile"));
    pgc_my_account->addTab(ts_my_lover, QStringLiteral("My Lover"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgc_my_account);

    ClientCore &core = ctx_.core;
    AccountHandlers &account = *core.account_handlers;

    // Here a settled name is marked only for being non-empty; whether it is free is asked
    // separately when the field loses focus.
    connect(e_player_name, &RuleLineEdit::text_settled, this,
            [this](const QString &t) { e_player_name->set_valid(!t.isEmpty()); });
    // Both fields feed the same slot, so an edit in either one re-judges the pair.
    connect(e_password, &QLineEdit::textChanged, this, &Tf_my_account::passwords_changed);
    connect(e_retype_password, &QLineEdit::textChanged, this, &Tf_my_account::passwords_changed);
    connect(e_player_name, &RuleLineEdit::focus_lost, this,
            [this, &account] { account.check_player_name(e_player_name->text()); });
    // Nothing is asked while the field is empty or an account request is still pending. The
    // session's own address is marked valid without asking, so keeping the current e-mail is not
    // reported as taken; any other address is checked together with the current player name.
    connect(e_email, &RuleLineEdit::focus_lost, this, [this, &core, &account] {
        const QString email = e_email->text();
        if (email.isEmpty() || account.account_request_pending)
            return;
        if (email == core.session.my_email)
            e_email->set_valid(true);
        else
            account.check_email(e_player_name->text(), email);
    });
    connect(btn_send, &QPushButton::clicked, this, &Tf_my_account::btn_sendClick);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_set_my_avatar, &QPushButton::clicked, this, [this] {
        // With no avatar editor held in the windows registry, the click does nothing.
        if (Tf_set_my_avatar *w = ctx_.windows.set_my_avatar)
            w->open_beside_account();
    });
    // The editor belongs to this window's visit.
    connect(this, &QDialog::finished, this, [this] {
        // finished fires on accept and reject alike, so the editor is hidden however the dialog
        // closes.
        if (Tf_set_my_avatar *w = ctx_.windows.set_my_avatar)
            w->hide();
    });
    // The lover tab is told only when it becomes current, so it chooses its page afresh on each
    // switch to it.
    connect(pgc_my_account, &QTabWidget::currentChanged, this, [this] {
        if (pgc_my_account->currentWidget() == ts_my_lover)
            ts_my_lover->tab_shown();
    });

    connect(&account, &AccountHandlers::player_name_checked, this, [this](bool free) { e_player_name->set_valid(free); });
    connect(&account, &AccountHandlers::email_checked, this, [this](bool free) { e_email->set_valid(free); });
    // Re-enables the panel that btn_sendClick disabled. The dialog accepts only while visible, so
    // a save answered after Cancel does not accept a hidden dialog.
    connect(&account, &AccountHandlers::account_saved, this, [this] {
        pnl_my_profile_buttons->setEnabled(true);
        if (isVisible())
            accept();
    });
    // Each field's mark follows the reply, and the buttons come back so the player can correct the
    // form and send again.
    connect(&account, &AccountHandlers::account_failed, this, [this](bool name_valid, bool email_valid) {
        e_player_name->set_valid(name_valid);
        e_email->set_valid(email_valid);
        pnl_my_profile_buttons->setEnabled(true);
    });

    connect(&core.session, &SessionState::login_completed, this, &Tf_my_account::fill_from_login);
    img_my_avatar->follow_own_avatar(core);
}

QWidget *Tf_my_account::build_profile_tab()
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("ts_my_profile"));
    // Rows are counted up as they are added, so inserting a field shifts the later rows without
    // renumbering. The nine rows 0–8 leave row 9 for the button panel across all three columns;
    // the avatar spans rows 0–3 of column 2, and column 1 stretches.
    auto *grid = new QGridLayout(tab);

    lbl_SN_value = label(QString(), tab, QStringLiteral("lbl_SN_value"));
    lbl_SN_value->setToolTip(QStringLiteral("Your Serial Number. Keep it private."));
    lbl_SN_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    e_player_name = new RuleLineEdit(FieldKind::PlayerName, QStringLiteral("e_player_name"), tab);
    e_password = new RuleLineEdit(FieldKind::Password, QStringLiteral("e_password"), tab);
    echo_password_as_stars(e_password);
    e_retype_password = new RuleLineEdit(FieldKind::Password, QStringLiteral("e_retype_password"), tab);
    echo_password_as_stars(e_retype_password);
    e_email = new RuleLineEdit(FieldKind::Email, QStringLiteral("e_email"), tab);
    memo_note = new NoteEdit(QStringLiteral("memo_note"), tab);
    memo_note->setFixedHeight(64);
    img_my_avatar = new AvatarImage(QStringLiteral("img_my_avatar"), tab);
    img_my_avatar->setFixedSize(100, 100);

    int row = 0;
    grid->addWidget(label(QStringLiteral("SN:"), tab), row, 0);
    grid->addWidget(lbl_SN_value, row++, 1);
    grid->addWidget(label(QStringLiteral("Player Name:"), tab), row, 0);
    grid->addWidget(e_player_name, row++, 1);
    grid->addWidget(note(QStringLiteral("Your Player Name is Your Referral Code"), tab), row++, 1);
    grid->addWidget(label(QStringLiteral("Password:"), tab), row, 0);
    grid->addWidget(e_password, row++, 1);
    grid->addWidget(label(QStringLiteral("Retype Password:"), tab), row, 0);
    grid->addWidget(e_retype_password, row++, 1);
    grid->addWidget(label(QStringLiteral("Email:"), tab), row, 0);
    grid->addWidget(e_email, row++, 1);
    grid->addWidget(note(QStringLiteral("Your email address is kept private and secure"), tab), row++, 1);
    grid->addWidget(label(QStringLiteral("Note:"), tab), row, 0, Qt::AlignTop);
    grid->addWidget(memo_note, row++, 1);
    grid->addWidget(note(QStringLiteral("Visible to Administrator Only"), tab), row++, 1);
    grid->addWidget(img_my_avatar, 0, 2, 4, 1, Qt::AlignTop | Qt::AlignRight);

    pnl_my_profile_buttons = new QWidget(tab);
    pnl_my_profile_buttons->setObjectName(QStringLiteral("pnl_my_profile_buttons"));
    auto *buttons = new QHBoxLayout(pnl_my_profile_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btn_set_my_avatar = new QPushButton(QStringLiteral("Set My Avatar"), pnl_my_profile_buttons);
    btn_set_my_avatar->setObjectName(QStringLiteral("btn_set_my_avatar"));
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), pnl_my_profile_buttons);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_send = new QPushButton(QStringLiteral("Send"), pnl_my_profile_buttons);
    btn_send->setObjectName(QStringLiteral("btn_send"));
    // autoDefault is off on every button, so Enter in a field does not press Send or Cancel
    // through QDialog's default-button handling.
    for (QPushButton *b : {btn_set_my_avatar, btn_cancel, btn_send})
        b->setAutoDefault(false);
    buttons->addWidget(btn_set_my_avatar);
    buttons->addStretch(1);
    buttons->addWidget(btn_cancel);
    buttons->addWidget(btn_send);
    grid->addWidget(pnl_my_profile_buttons, row, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    return tab;
}

// Both password fields get the stored password so passwords_changed finds them equal. After the
// first setText they differ for a moment; the second one marks both valid. The name field is
// disabled, and btn_sendClick reads that back as form.name_locked.
void Tf_my_account::fill_from_login()
{
    const SessionState &s = ctx_.core.session;
    lbl_SN_value->setText(s.serial_number);
    e_player_name->setText(s.my_player_name);
    e_player_name->setEnabled(false);
    e_email->setText(s.my_email);
    e_password->setText(s.my_password);
    e_retype_password->setText(s.my_password);
    memo_note->setPlainText(s.my_note);
}

// One mark for both fields: valid only when non-empty and equal. "abc" and "ab" mark both invalid,
// and "abc" twice marks both valid.
void Tf_my_account::passwords_changed()
{
    const bool valid = !e_password->text().isEmpty() && e_password->text() == e_retype_password->text();
    e_password->set_valid(valid);
    e_retype_password->set_valid(valid);
}

// The name and the passwords are checked before anything goes out, and only the first failure is
// reported. The e-mail is not checked here; an account_failed reply marks it. The panel stays
// disabled until the handlers answer.
void Tf_my_account::btn_sendClick()
{
    Desktop &desktop = ctx_.desktop;
    if (e_player_name->text().isEmpty()) {
        desktop.inform(this, QStringLiteral("Player Name Should Not Be Empty!"));
        return;
    }
    if (e_retype_password->text().isEmpty() || e_password->text().isEmpty() ||
        e_password->text() != e_retype_password->text()) {
        desktop.inform(this, QStringLiteral("Password and Retype Password do not match or are Empty!"));
        return;
    }
    pnl_my_profile_buttons->setEnabled(false);
    const SessionState &s = ctx_.core.session;
    AccountForm form;
    form.mode = s.account_mode;
    form.serial_number = s.serial_number;
    form.player_name = e_player_name->text();
    form.name_locked = !e_player_name->isEnabled();
    form.email = e_email->text();
    form.my_email = s.my_email;
    form.password = e_password->text();
    form.note = memo_note->toPlainText();
    form.machine_id_bios = s.machine_id_bios;
    form.machine_id_disk = s.machine_id_disk;
    ctx_.core.account_handlers->send_account(form);
}

void Tf_my_account::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored from the task bar, the form goes on as the player left it;
    // only an opening starts it over.
    if (event->spontaneous())
        return;
    // Centres on the dialog's own screen by offsetting half its size; skipped when no screen is
    // known.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // A pending flag left from an earlier visit would keep the e-mail focus check silent, so each
    // opening clears it along with every mark.
    ctx_.core.account_handlers->account_request_pending = false;
    for (RuleLineEdit *e : {e_player_name, e_email, e_password, e_retype_password})
        e->set_valid(true);
    // Any mode other than "update" counts as registering, which hides the lover tab and the avatar
    // button. The profile tab is made current either way.
    const bool registering = ctx_.core.session.account_mode != u"update";
    pgc_my_account->setTabVisible(pgc_my_account->indexOf(ts_my_lover), !registering);
    btn_set_my_avatar->setVisible(!registering);
    pgc_my_account->setCurrentWidget(ts_my_profile);
}

void Tf_my_account::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 does not close the window: Cancel or the title bar does.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        // Accepting the event without passing it on swallows the key. Every other key reaches
        // QDialog, so Escape still rejects.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace dk
