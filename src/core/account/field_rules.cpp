/*
 * Holds one static rule per input field and applies it two ways: refuses_key checks a single typed
 * character against the field's refused keys, and apply_change_rule rewrites the whole text by
 * removing characters, lower-casing it and cutting it to length.
 */
#include "core/account/field_rules.h"

namespace dk {

const FieldRule &field_rule(FieldKind kind)
{
    // Each rule reads: refused typed keys, characters stripped on change, longest length,
    // lower-casing. Only the player name refuses and strips the hyphen; the note lets blanks
    // through.
    static const FieldRule player_name{u" &-/<>^`{}~", u"&`^{}<>/~ -", 13, true};
    static const FieldRule password{u" &/<>^`{}~", u"&`^{}<>/~ ", 16, false};
    static const FieldRule email{u" &/<>^`{}~", u"&`^{}<>/~ ", 40, false};
    static const FieldRule note{u"&/<>^`{}~", u"&`^{}<>/~", 256, false};
    static const FieldRule referral{u"&/<>^{}~", u"&^{}/~<>", 13, true};
    // With nothing to remove and no lower-casing, the login password's change rule only cuts it to
    // 16 characters.
    static const FieldRule login_password{u"&/<>^{}~", u"", 16, false};
    static const FieldRule wallet_address{u" &/<>^`{}~", u"&`^{}<>/~ ", 128, false};
    static const FieldRule player_search{u" &/<>^`{}~", u"&`^{}<>/~ ", 16, false};
    switch (kind) {
    case FieldKind::PlayerName: return player_name;
    case FieldKind::Password: return password;
    case FieldKind::Email: return email;
    case FieldKind::Note: return note;
    case FieldKind::ReferralCode: return referral;
    case FieldKind::LoginPassword: return login_password;
    case FieldKind::WalletAddress: return wallet_address;
    case FieldKind::PlayerSearch: return player_search;
    }
    // Reached only for a value outside the listed kinds, which then gets the player name's rule.
    return player_name;
}

bool refuses_key(FieldKind kind, QChar c)
{
    // Control keys and characters outside 32..127 always pass, so editing keys are never blocked
    // by a field.
    if (c.unicode() < 32 || c.unicode() > 127)
        return false;
    return field_rule(kind).refused_keys.contains(c);
}

QString apply_change_rule(FieldKind kind, const QString &text)
{
    const FieldRule &rule = field_rule(kind);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (kind == FieldKind::Note && (c == u'\r' || c == u'\n')) {
            // A pasted line break joins the lines with one blank.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // The blank then goes through the removal check like any other character; the note's
            // rule keeps it.
            c = u' ';
        }
        if (rule.removed.contains(c))
            continue;
        out.append(c);
    }
    // Lower-casing comes after removal and before the cut: "Bob Smith" as a player name loses its
    // blank, becomes "bobsmith" and, at 8 characters, stays under 13.
    if (rule.lower_case)
        out = out.toLower();
    if (out.size() > rule.max_length)
        out.truncate(rule.max_length);
    return out;
}

} // namespace dk
