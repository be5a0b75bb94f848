#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace dk {

// The input fields of the account, referral, password-reset and login
// windows and the characters each refuses. The request syntax reserves some
// characters and the server refuses others, so every field has two guards:
// a key filter for single typed characters and a change rule that strips the
// whole text after every change (typing or pasting).
enum class FieldKind {
    PlayerName,    // account and password reset: lower case, 13
    Password,      // account password and its retyping: 16
    Email,         // 40
    Note,          // 256, blanks allowed, no new lines
    ReferralCode,  // lower case, 13; blanks, hyphens and backticks pass
    LoginPassword, // login dialog: 16, no change rule
    WalletAddress, // cashier withdrawal: 128, no blanks
    PlayerSearch,  // the lover search: 16, hyphens pass, blanks do not
};

struct FieldRule {
    QStringView refused_keys; // typed characters refused (printable 32..127 only)
    QStringView removed;      // removed after every change
    int max_length;
    bool lower_case;
};

const FieldRule &field_rule(FieldKind kind);

// Whether a typed character is refused. Control keys always pass.
bool refuses_key(FieldKind kind, QChar c);

// The text after the change rule: lower-cased where the field is, reserved
// characters removed, line breaks of a pasted note joined with a blank, and
// cut to the field's length.
QString apply_change_rule(FieldKind kind, const QString &text);

} // namespace dk
