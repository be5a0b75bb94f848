/*
 * Binds text fields to their field kind's rules in two steps. Each single typed character is
 * checked before insertion. After every change the whole text goes through the change rule and is
 * written back if the rule altered it. RuleLineEdit reports the outcome through text_settled and
 * keeps a validity flag that set_field_colours turns into colours. NoteEdit applies the Note rule
 * the same way, drops Enter and guards its rewrite with a flag.
 */
#include "ui/account/rule_edit.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace dk {

void set_field_colours(QWidget *field, bool valid)
{
    field->setProperty("valid", valid);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, valid ? Qt::white : QColor(0xE0, 0x10, 0x10));
    p.setColor(QPalette::Text, valid ? Qt::black : Qt::white);
    field->setPalette(p);
}

RuleLineEdit::RuleLineEdit(FieldKind kind, const QString &object_name, QWidget *parent)
    : QLineEdit(parent)
    , kind_(kind)
{
    setObjectName(object_name);
    // The length cap comes from the kind's rule, so typed and pasted text both stop there.
    setMaxLength(field_rule(kind).max_length);
    set_valid(true);
    connect(this, &QLineEdit::textChanged, this, &RuleLineEdit::on_changed);
}

void RuleLineEdit::set_valid(bool valid)
{
    valid_ = valid;
    set_field_colours(this, valid);
}

void RuleLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Only key texts of exactly one character are checked. Keys with no text, such as arrows or
    // Backspace, and longer input method texts go straight to QLineEdit, and the change rule deals
    // with whatever gets in.
    if (text.size() == 1 && refuses_key(kind_, text[0])) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RuleLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT focus_lost();
}

void RuleLineEdit::on_changed(const QString &text)
{
    const QString clean = apply_change_rule(kind_, text);
    // Text already clean is reported at once. A rewritten text is reported only by the nested pass
    // that setText triggers.
    if (clean == text) {
        Q_EMIT text_settled(text);
        return;
    }
    // The cursor moves left by the number of characters removed. Example: "ab!c" with the cursor
    // at 4 cleans to "abc", and 4 - (4 - 3) = 3 is its end. qBound keeps the result between 0 and
    // the new length when the removal happened after the cursor or the text grew.
    const int cursor = cursorPosition() - int(text.size() - clean.size());
    setText(clean); // runs this rule once more, which settles the text
    setCursorPosition(qBound(0, cursor, int(clean.size())));
}

NoteEdit::NoteEdit(const QString &object_name, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(object_name);
    // Tab moves focus rather than inserting a tab character.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &NoteEdit::on_changed);
}

void NoteEdit::keyPressEvent(QKeyEvent *event)
{
    // Both Return and keypad Enter are swallowed. Line breaks that arrive by paste are left to the
    // Note change rule.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && refuses_key(FieldKind::Note, text[0])) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoteEdit::on_changed()
{
    // setPlainText below emits textChanged again; the flag makes that nested call return at once
    // rather than settling by comparison as RuleLineEdit does.
    if (rewriting_)
        return;
    const QString text = toPlainText();
    const QString clean = apply_change_rule(FieldKind::Note, text);
    if (clean == text)
        return;
    rewriting_ = true;
    const int cursor = textCursor().position() - int(text.size() - clean.size());
    setPlainText(clean);
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, cursor, int(clean.size())));
    setTextCursor(c);
    rewriting_ = false;
}

} // namespace dk
