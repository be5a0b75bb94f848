#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

namespace dk {

// A password field shows "*" for every character, not the style's bullet.
inline void echo_password_as_stars(QLineEdit *field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // A field takes its password character on a style change, and the style
    // sheet's rules only answer once the field is polished: polish it now
    // and tell it its style changed.
    field->ensurePolished();
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(field, &changed);
}

} // namespace dk
