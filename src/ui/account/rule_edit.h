#pragma once

#include "core/account/field_rules.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace dk {

// A line edit guarded by its field's rule: refused keys are swallowed as they
// are typed and the change rule rewrites the text after every change, so a
// paste cannot bring in what typing could not. It shows the valid colours
// (white on black text) or the invalid ones (white text on red).
class RuleLineEdit : public QLineEdit {
    Q_OBJECT
public:
    RuleLineEdit(FieldKind kind, const QString &object_name, QWidget *parent = nullptr);

    void set_valid(bool valid);
    bool valid() const { return valid_; }

Q_SIGNALS:
    void focus_lost();
    // The text after the change rule, once per change; colour rules follow
    // this rather than textChanged, which also reports the text before.
    void text_settled(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void on_changed(const QString &text);

    FieldKind kind_;
    bool valid_ = true;
};

// The note: blanks allowed, Enter never starts a new line, pasted lines are
// joined, at most 256 characters.
class NoteEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    NoteEdit(const QString &object_name, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void on_changed();
    bool rewriting_ = false;
};

// Colours for a field by its validity.
void set_field_colours(QWidget *field, bool valid);

} // namespace dk
