// Accounts through protocol players: registration and its checks, login with
// every result, serial numbers, password reset, account update, lovers,
// avatars, presence, and the administrator's virtual players.

#include "core/account/avatar_codec.h"
#include "server/net/wire_line.h"
#include "server/store/database.h"
#include "server_harness.h"

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// Builds exactly size bytes, or 4 when size is smaller than 4: the four fixed leading bytes, then
// byte i*7 reduced mod 256 for each later index. For example, index 4 holds 28 and index 40 holds
// 280 mod 256 = 24. Arrays of different sizes therefore have different digests, which the avatar
// test relies on.
QByteArray fake_jpeg(int size)
{
    // The explicit length of 4 takes the literal's bytes as given, with no search for a
    // terminator.
    QByteArray b("\xFF\xD8\xFF\xE0", 4);
    // Bytes run from index 4, so the header is never overwritten; a size of 4 or less adds
    // nothing.
    for (int i = 4; i < size; ++i)
        b += char(i * 7);
    return b;
}

// Test options plus an administrator password, so an administrator can log in with the server's
// admin_serial() and "root-pw".
ServerOptions with_admin()
{
    ServerOptions o = test_options();
    o.admin_password = QStringLiteral("root-pw");
    return o;
}

} // namespace

class TestServerAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registration_checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("referral");
        QTest::addColumn<QString>("code");
        // The referral "house" is accepted here, as is a player's name in the next row.
        QTest::newRow("good") << "newbie"
                              << "newbie@mail.example"
                              << "house"
                              << "0";
        // An empty e-mail is allowed and makes no clash with anna's address.
        QTest::newRow("no e-mail") << "newbie"
                                   << ""
                                   << "anna"
                                   << "0";
        QTest::newRow("name taken") << "anna"
                                    << ""
                                    << "house"
                                    << "2";
        // A capital letter is enough to refuse a name that is otherwise free.
        QTest::newRow("capital") << "Newbie"
                                 << ""
                                 << "house"
                                 << "2";
        QTest::newRow("blank") << "new bie"
                               << ""
                               << "house"
                               << "2";
        QTest::newRow("hyphen") << "new-bie"
                                << ""
                                << "house"
                                << "2";
        QTest::newRow("apostrophe") << "o'neil"
                                    << ""
                                    << "house"
                                    << "2";
        QTest::newRow("double quote") << "a\"b"
                                      << ""
                                      << "house"
                                      << "2";
        QTest::newRow("tilde") << "a~b"
                               << ""
                               << "house"
                               << "2";
        QTest::newRow("brace") << "a{b"
                               << ""
                               << "house"
                               << "2";
        QTest::newRow("backtick") << "a`b"
                                  << ""
                                  << "house"
                                  << "2";
        // Names may have at most 13 characters: 14 is refused and the 13-character row below is
        // accepted.
        QTest::newRow("14 characters") << "abcdefghijklmn"
                                       << ""
                                       << "house"
                                       << "2";
        QTest::newRow("13 characters") << "abcdefghijklm"
                                       << ""
                                       << "house"
                                       << "0";
        QTest::newRow("e-mail taken") << "newbie"
                                      << "anna@mail.example"
                                      << "house"
                                      << "3";
        // E-mail clashes are found regardless of letter case.
        QTest::newRow("e-mail taken, other case") << "newbie"
                                                  << "ANNA@mail.example"
                                                  << "house"
                                                  << "3";
        // An address with no dot after the @ is refused with the same code as a taken one.
        QTest::newRow("e-mail malformed") << "newbie"
                                          << "newbie@mail"
                                          << "house"
                                          << "3";
        QTest::newRow("e-mail with quote") << "newbie"
                                           << "o'n@mail.example"
                                           << "house"
                                           << "3";
        // When both name and e-mail clash, the answer is 1, not 2 or 3.
        QTest::newRow("both taken") << "anna"
                                    << "anna@mail.example"
                                    << "house"
                                    << "1";
        // The referral check gives 4 even when the name and e-mail pass.
        QTest::newRow("unknown referral") << "newbie"
                                          << ""
                                          << "nobody"
                                          << "4";
    }
    // Registers anna first so the "taken" rows collide, then registers the row's values and reads
    // the result code through the out-parameter.
    void registration_checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, referral);
        QFETCH(QString, code);
        Harness h;
        auto w = h.connect();
        QString got;
        // anna uses machine identifiers B0/D0 and the new account uses B1/D1, so the two
        // registrations come from different machines.
        QVERIFY(!h.register_account(*w, "anna", "pw", "house", "anna@mail.example", "B0", "D0").isEmpty());
        const QString serial = h.register_account(*w, name, "pw", referral, email, "B1", "D1", &got);
        QCOMPARE(got, code);
        // A serial comes back exactly when the code is "0": every refusal leaves it empty.
        QCOMPARE(serial.isEmpty(), code != u"0");
    }

    // The check commands answer without registering anything. Field 1 echoes the value when it is
    // acceptable and is "`" when it is not.
    void live_checks()
    {
        Harness h;
        auto w = h.connect();
        QVERIFY(!h.register_account(*w, "anna", "pw", "house", "anna@mail.example").isEmpty());
        // Sends one command and takes its reply; value(1) gives an empty string if the reply has
        // no field 1.
        const auto ask = [&](QStringView command, const QStringList &values, QStringView reply) {
            w->send(command, values);
            return w->take(reply).value(1);
        };
        QCOMPARE(ask(u"qz_check_player_name&", {"bruno"}, u"qz_check_player_name_responce"), QStringLiteral("bruno"));
        // A taken name and a malformed name give the same "`" answer.
        QCOMPARE(ask(u"qz_check_player_name&", {"anna"}, u"qz_check_player_name_responce"), QStringLiteral("`"));
        QCOMPARE(ask(u"qz_check_player_name&", {"o'neil"}, u"qz_check_player_name_responce"), QStringLiteral("`"));
        QCOMPARE(ask(u"qz_check_email&", {"bruno", "b@mail.example"}, u"qz_check_email_responce"),
                 QStringLiteral("b@mail.example"));
        QCOMPARE(ask(u"qz_check_email&", {"bruno", "anna@mail.example"}, u"qz_check_email_responce"),
                 QStringLiteral("`"));
        QCOMPARE(ask(u"qz_check_email&", {"anna", "anna@mail.example"}, u"qz_check_email_responce"),
                 QStringLiteral("anna@mail.example"));
        // The referral check accepts both "house" and a registered player's name.
        QCOMPARE(ask(u"qz_check_referral_code&", {"house"}, u"qz_check_referral_code_responce"),
                 QStringLiteral("house"));
        QCOMPARE(ask(u"qz_check_referral_code&", {"anna"}, u"qz_check_referral_code_responce"), QStringLiteral("anna"));
        QCOMPARE(ask(u"qz_check_referral_code&", {"nobody"}, u"qz_check_referral_code_responce"), QStringLiteral("`"));
        // The only account was registered with the harness's default identifiers, and BIOS1/DISK1
        // finds its 16-character serial.
        QCOMPARE(ask(u"qz_search_sn&", {"BIOS1", "DISK1"}, u"qz_search_sn_responce").size(), 16);
        QCOMPARE(ask(u"qz_search_sn&", {"BIOS9", "DISK9"}, u"qz_search_sn_responce"), QStringLiteral("`"));
        // Identifiers given as "`" match nothing, not even each other.
        QCOMPARE(ask(u"qz_search_sn&", {"`", "`"}, u"qz_search_sn_responce"), QStringLiteral("`"));
    }

    // The serial number goes only to the machine that registered the
    // account, known by both of its identifiers; an identifier the machine
    // did not report is stored as none and matches nothing.
    void serial_search_data()
    {
        // stored_bios is the BIOS identifier the account record keeps after registration, which is
        // empty when none was kept.
        QTest::addColumn<QString>("registered_bios");
        QTest::addColumn<QString>("registered_disk");
        QTest::addColumn<QString>("bios");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("stored_bios");
        QTest::newRow("the same machine") << "B1"
                                          << "D1"
                                          << "B1"
                                          << "D1" << true << "B1";
        // The disk identifier alone is not enough: both identifiers must match.
        QTest::newRow("the disk only") << "B1"
                                       << "D1"
                                       << "`"
                                       << "D1" << false << "B1";
        QTest::newRow("another disk") << "B1"
                                      << "D1"
                                      << "B1"
                                      << "D2" << false << "B1";
        // A BIOS identifier sent as "`" is stored as empty, and searching with "`" again does not
        // find it.
        QTest::newRow("registered without a BIOS serial") << "`"
                                                          << "D1"
                                                          << "`"
                                                          << "D1" << false << "";
        // Empty identifiers are stored as empty and match nothing either.
        QTest::newRow("registered with empty identifiers") << ""
                                                           << ""
                                                           << ""
                                                           << "" << false << "";
        QTest::newRow("registered with none") << "`"
                                              << "`"
                                              << "`"
                                              << "`" << false << "";
        // A 49-character identifier is not kept: the record holds an empty BIOS identifier and the
        // search fails.
        QTest::newRow("longer than 48") << QString(49, u'B') << "D1" << QString(49, u'B') << "D1" << false << "";
    }
    // Registers anna with the row's identifiers, searches with the row's pair, and then reads the
    // stored BIOS identifier from the account store.
    void serial_search()
    {
        QFETCH(QString, registered_bios);
        QFETCH(QString, registered_disk);
        QFETCH(QString, bios);
        QFETCH(QString, disk);
        QFETCH(bool, found);
        QFETCH(QString, stored_bios);
        Harness h;
        auto w = h.connect();
        const QString serial =
            h.register_account(*w, "anna", "pw", "house", QString(), registered_bios, registered_disk);
        QVERIFY(!serial.isEmpty());
        w->send(u"qz_search_sn&", {bios, disk});
        // A failed search answers "`" rather than an empty field.
        QCOMPARE(w->take(u"qz_search_sn_responce").value(1), found ? serial : QStringLiteral("`"));
        QCOMPARE(h.server.accounts().by_serial(serial)->machine_bios, stored_bios);
    }

    // Login codes seen in the rows: 0 success, 1 unknown serial, 2 machine mismatch (including
    // missing or empty identifiers), 3 wrong password, 4 server full.
    void login_results_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("bios");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<int>("max_users");
        QTest::addColumn<QString>("code");
        QTest::newRow("success") << "own"
                                 << "pw"
                                 << "BIOS1"
                                 << "DISK1" << 10 << "0";
        QTest::newRow("unknown serial") << "NOSUCHSERIAL"
                                        << "pw"
                                        << "BIOS1"
                                        << "DISK1" << 10 << "1";
        QTest::newRow("another machine") << "own"
                                         << "pw"
                                         << "BIOS7"
                                         << "DISK1" << 10 << "2";
        // An identifier the machine does not report never matches one the
        // account holds.
        QTest::newRow("no BIOS serial") << "own"
                                        << "pw"
                                        << "`"
                                        << "DISK1" << 10 << "2";
        QTest::newRow("no disk serial") << "own"
                                        << "pw"
                                        << "BIOS1"
                                        << "`" << 10 << "2";
        QTest::newRow("no identifiers") << "own"
                                        << "pw"
                                        << "`"
                                        << "`" << 10 << "2";
        QTest::newRow("empty identifiers") << "own"
                                           << "pw"
                                           << ""
                                           << "" << 10 << "2";
        QTest::newRow("wrong password") << "own"
                                        << "wrong"
                                        << "BIOS1"
                                        << "DISK1" << 10 << "3";
        // With max_users 1, the player "other" already holds the only place, so anna's correct
        // login gets 4.
        QTest::newRow("too many users") << "own"
                                        << "pw"
                                        << "BIOS1"
                                        << "DISK1" << 1 << "4";
    }
    // A login as another player is made first, so it counts toward max_users and receives anna's
    // login broadcast. Then anna registers and logs in with the row's values.
    void login_results()
    {
        QFETCH(QString, serial);
        QFETCH(QString, password);
        QFETCH(QString, bios);
        QFETCH(QString, disk);
        QFETCH(int, max_users);
        QFETCH(QString, code);
        ServerOptions o = test_options();
        o.max_users = max_users;
        Harness h(o);
        Player other = h.player("other");
        // Emptying other's queue leaves only what follows anna's login.
        other->clear();
        auto w = h.connect();
        const QString own = h.register_account(*w, "anna", "pw", "house", "anna@mail.example");
        // Rows whose serial is "own" send anna's registered serial; other rows send their text as
        // it is.
        const QStringList f = h.login(*w, serial == u"own" ? own : serial, password, bios, disk);
        // The reply has 15 fields whatever the result.
        QCOMPARE(f.size(), 15);
        QCOMPARE(f[1], code);
        if (code != u"0") {
            // A refused login must not be followed by a game load.
            QVERIFY(!w->has(u"qz_load_game_responce"));
            return;
        }
        QCOMPARE(f[3], QStringLiteral("anna"));
        // Fields 4 to 13 of a new account's reply. Other tests show field 4 as the lover, field 5
        // as the lover's avatar digest, fields 6 and 7 as fans and referrals, and fields 12 and 13
        // as the e-mail and note. The referral "house" appears in field 4 here.
        QCOMPARE(f.mid(4, 10), (QStringList{"house", "`", "0", "0", "5", "100", "0", "0", "anna@mail.example", "`"}));
        QCOMPARE(f[14], QStringLiteral("0"));
        QVERIFY(!w->take(u"qz_load_game_responce").isEmpty());
        QVERIFY(!w->take(u"qz_broadcast_game_players").isEmpty());
        // The login broadcast carries records from field 1 on; the other player hears just anna.
        const QList<QStringList> seen = WireClient::records(other->take(u"qz_broadcast_login_events"), 1);
        QCOMPARE(seen, (QList<QStringList>{{"anna"}}));
    }

    // With max_users 1 and nobody online, the status answer is "1". Once anna is online it is "0"
    // followed by the configured 7-second wait.
    void login_status_asks_to_wait_when_full()
    {
        ServerOptions o = test_options();
        o.max_users = 1;
        o.login_wait_seconds = 7;
        Harness h(o);
        auto w = h.connect();
        w->send(u"qz_get_user_login_status&");
        QCOMPARE(w->take(u"qz_get_user_login_status_responce").value(1), QStringLiteral("1"));
        Player a = h.player("anna");
        w->send(u"qz_get_user_login_status&");
        QCOMPARE(w->take(u"qz_get_user_login_status_responce").mid(1), (QStringList{"0", "7"}));
    }

    void passwords_are_stored_as_slow_hashes()
    {
        Harness h;
        Player a = h.player("anna");
        // Reads the stored hash directly; bind indices start at 1.
        Statement s = h.server.database().prepare("SELECT password_hash FROM accounts WHERE name = ?");
        s.bind(1, QStringLiteral("anna"));
        QVERIFY(s.next());
        const QString stored = s.text(0);
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // The client sends md5 of the password (see the update lambda), so this checks that the
        // stored value does not contain that digest.
        QVERIFY(!stored.contains(md5(a.password), Qt::CaseInsensitive));
    }

    // newbie names anna as referrer. anna is told the new name and its referrer, and her own login
    // then counts one fan and one referral.
    void new_players_are_announced_and_love_their_referrer()
    {
        Harness h;
        Player a = h.player("anna");
        auto w = h.connect();
        QVERIFY(!h.register_account(*w, "newbie", "pw", "anna", QString(), "B2", "D2").isEmpty());
        QCOMPARE(a->take(u"qz_broadcast_new_player_event").mid(1), (QStringList{"newbie", "anna"}));
        // The login is repeated on anna's existing connection to read her fresh counts.
        const QStringList f = h.login(*a.wire, a.serial, a.password, a.bios, a.disk);
        QCOMPARE(f.mid(6, 2), (QStringList{"1", "1"})); // one fan, one referral
    }

    // A reset needs the serial number and the account's e-mail address
    // (in any letter case); a name, when given, must be the account's.
    void password_reset_data()
    {
        // The serial column names an account whose registered serial is sent, and "`" in the name
        // or e-mail column means none was given. Code 1 means a new password was issued.
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::newRow("e-mail") << "anna"
                                << "`"
                                << "anna@mail.example"
                                << "1";
        QTest::newRow("e-mail in capitals") << "anna"
                                            << "`"
                                            << "ANNA@Mail.Example"
                                            << "1";
        QTest::newRow("name and e-mail") << "anna"
                                         << "anna"
                                         << "anna@mail.example"
                                         << "1";
        QTest::newRow("name only") << "anna"
                                   << "anna"
                                   << "`"
                                   << "0";
        QTest::newRow("empty e-mail") << "anna"
                                      << "anna"
                                      << ""
                                      << "0";
        QTest::newRow("another e-mail") << "anna"
                                        << "`"
                                        << "bruno@mail.example"
                                        << "0";
        QTest::newRow("another player's name") << "anna"
                                               << "bruno"
                                               << "anna@mail.example"
                                               << "0";
        QTest::newRow("another serial") << "bruno"
                                        << "`"
                                        << "anna@mail.example"
                                        << "0";
        QTest::newRow("unknown serial") << "WRONGSERIAL"
                                        << "anna"
                                        << "anna@mail.example"
                                        << "0";
        // An account registered without an e-mail can never be reset, even with its own name and
        // serial.
        QTest::newRow("an account without e-mail") << "carla"
                                                   << "carla"
                                                   << "`"
                                                   << "0";
        QTest::newRow("an account without e-mail, empty e-mail") << "carla"
                                                                 << "carla"
                                                                 << ""
                                                                 << "0";
    }
    // Registers three accounts on three machines, sends the row's reset, and on success proves the
    // new password replaced the old one.
    void password_reset()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, code);
        Harness h;
        auto w = h.connect();
        QHash<QString, QString> serials;
        serials["anna"] = h.register_account(*w, "anna", "pw", "house", "anna@mail.example", "B1", "D1");
        serials["bruno"] = h.register_account(*w, "bruno", "pw", "house", "bruno@mail.example", "B2", "D2");
        serials["carla"] = h.register_account(*w, "carla", "pw", "house", QString(), "B3", "D3");
        // Row texts that are not account names, such as "WRONGSERIAL", are sent unchanged.
        const QString sn = serials.value(serial, serial);
        w->send(u"qz_reset_password&", {sn, name, email});
        const QStringList f = w->take(u"qz_reset_password_responce");
        QCOMPARE(f.value(1), code);
        if (code == u"0") {
            // A refusal carries "`" in place of a password.
            QCOMPARE(f.value(2), QStringLiteral("`"));
            return;
        }
        // A new password has 10 characters. Logging in with it uses B1/D1, which fits because
        // every successful row resets anna, whose machine is B1/D1.
        QCOMPARE(f.value(2).size(), 10);
        QCOMPARE(h.login(*w, sn, f.value(2), "B1", "D1").value(1), QStringLiteral("0"));
        // The old password now gets 3, the wrong-password code.
        QCOMPARE(h.login(*w, sn, "pw", "B1", "D1").value(1), QStringLiteral("3"));
    }

    // The server names its virtual players virtual_<n>: no player may
    // register a name of that form.
    void names_of_virtual_players_are_reserved_data()
    {
        // Any name beginning with "virtual_" is refused; other names that contain or resemble it
        // are free.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("free");
        QTest::newRow("virtual_7") << "virtual_7" << false;
        QTest::newRow("virtual_99") << "virtual_99" << false;
        QTest::newRow("the prefix alone") << "virtual_" << false;
        QTest::newRow("the prefix and a word") << "virtual_anna" << false;
        QTest::newRow("without the underscore") << "virtual7" << true;
        QTest::newRow("a word that begins alike") << "virtually" << true;
        QTest::newRow("the prefix inside") << "my_virtual_1" << true;
    }
    // The live name check and registration agree: a reserved name gives "`" and registration code
    // 2.
    void names_of_virtual_players_are_reserved()
    {
        QFETCH(QString, name);
        QFETCH(bool, free);
        Harness h;
        auto w = h.connect();
        w->send(u"qz_check_player_name&", {name});
        QCOMPARE(w->take(u"qz_check_player_name_responce").value(1), free ? name : QStringLiteral("`"));
        QString code;
        h.register_account(*w, name, "pw", "house", QString(), "B1", "D1", &code);
        QCOMPARE(code, free ? QStringLiteral("0") : QStringLiteral("2"));
    }

    // Registrations are capped per address and hour; past the cap the
    // answer is 4 ("anything else"), and another address is not affected.
    void registrations_per_address_data()
    {
        // A per_hour of 0 turns the cap off, as the 12 accepted registrations show.
        QTest::addColumn<int>("per_hour");
        QTest::addColumn<int>("registrations");
        QTest::addColumn<QString>("last_code");
        QTest::newRow("within the cap") << 3 << 3 << "0";
        QTest::newRow("past the cap") << 3 << 4 << "4";
        QTest::newRow("no cap") << 0 << 12 << "0";
    }
    void registrations_per_address()
    {
        QFETCH(int, per_hour);
        QFETCH(int, registrations);
        QFETCH(QString, last_code);
        ServerOptions o = test_options();
        o.max_registrations_per_hour = per_hour;
        Harness h(o);
        auto w = h.connect_from(QStringLiteral("127.0.0.2"));
        QString code;
        for (int i = 1; i <= registrations; ++i) {
            const QString n = QStringLiteral("player%1").arg(i);
            h.register_account(*w, n, "pw", "house", QString(), "B" + n, "D" + n, &code);
            QCOMPARE(code, i == registrations ? last_code : QStringLiteral("0"));
        }
        // A refused registration takes no name.
        w->send(u"qz_check_player_name&", {QStringLiteral("player%1").arg(registrations)});
        // The last name is taken exactly when its registration was accepted.
        QCOMPARE(w->take(u"qz_check_player_name_responce").value(1) == u"`", last_code == u"0");
        // A second address is counted on its own: its first registration succeeds even after the
        // first address reached its cap.
        auto elsewhere = h.connect_from(QStringLiteral("127.0.0.3"));
        h.register_account(*elsewhere, "newcomer", "pw", "house", QString(), "B0", "D0", &code);
        QCOMPARE(code, QStringLiteral("0"));
    }

    // Account updates from two players: a change of e-mail and password, an e-mail clash and a
    // change of name.
    void account_update()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        // Builds the update command from the player's serial and machine identifiers, with md5 of
        // the new password and a fixed note, and returns the reply.
        auto update = [&](Player &p, const QString &name, const QString &email, const QString &unchanged,
                          const QString &pw) {
            p->send(u"qz_update_register_my_account&",
                    {"update", p.serial, name, "-1", email, unchanged, md5(pw), "my note", "`", p.bios, p.disk});
            return p->take(u"qz_update_register_my_account_responce");
        };
        // A successful update answers "0" followed by the same serial.
        QCOMPARE(update(a, "anna", "anna@new.example", "0", "new-pw"),
                 (QStringList{"qz_update_register_my_account_responce", "0", a.serial}));
        // bruno cannot take anna's new address, even written in other capitals.
        QCOMPARE(update(b, "bruno", "ANNA@new.example", "0", "x").value(1), QStringLiteral("3"));
        // Even a name that is valid and free is refused with 2 when it differs from the account's
        // own.
        QCOMPARE(update(b, "renamed", "`", "-1", "x").value(1), QStringLiteral("2"));
        // Logging in with the new password shows that the password, the e-mail and the note were
        // all saved.
        const QStringList f = h.login(*a.wire, a.serial, "new-pw", a.bios, a.disk);
        QCOMPARE(f.mid(12, 2), (QStringList{"anna@new.example", "my note"}));
    }

    void lovers_and_fans()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        Player ann = h.player("annabel");
        // The search for "ann" answers 2 in field 1 and finds anna and annabel but not bruno;
        // anna's record begins with her name, "`" and "0".
        b->send(u"qz_get_players&", {"ann"});
        const QStringList found = b->take(u"qz_get_players_responce");
        QCOMPARE(found.value(1), QStringLiteral("2"));
        QCOMPARE(WireClient::records(found, 1).value(0).mid(0, 3), (QStringList{"anna", "`", "0"}));
        QCOMPARE(found.value(3), QStringLiteral("2"));

        // Sets the lover by the account's id; "`" stands for no digest. The reply echoes the lover
        // and the lover hears the change.
        a->send(u"qz_set_my_lover&", {a.id, "bruno", "`"});
        QCOMPARE(a->take(u"qz_set_my_lover_responce").value(1), QStringLiteral("bruno"));
        QCOMPARE(WireClient::records(b->take(u"qz_broadcast_change_lover_events"), 1),
                 (QList<QStringList>{{"anna", "bruno", "house"}}));
        a->send(u"qz_set_my_lover&", {a.id, "anna", "`"}); // not oneself
        a->send(u"qz_set_my_lover&", {a.id, "nobody", "`"});
        a->send(u"qz_remove_my_lover&", {a.id});
        // Removing answers "`", and bruno hears the change with the lover field now "`" and his
        // name last.
        QCOMPARE(a->take(u"qz_remove_my_lover_responce").value(1), QStringLiteral("`"));
        QVERIFY(!a->has(u"qz_set_my_lover_responce"));
        QCOMPARE(WireClient::records(b->take(u"qz_broadcast_change_lover_events"), 1),
                 (QList<QStringList>{{"anna", "`", "bruno"}}));
        // Login field 4 confirms that the lover was removed in storage.
        QCOMPARE(h.login(*a.wire, a.serial, a.password, a.bios, a.disk).value(4), QStringLiteral("`"));
        // Someone else's account cannot be changed.
        b->send(u"qz_set_my_lover&", {a.id, "annabel", "`"});
        b->send(u"qz_get_players&", {"annabel"});
        QVERIFY(!b->take(u"qz_get_players_responce").isEmpty());
        QVERIFY(!b->has(u"qz_set_my_lover_responce"));
    }

    // Upload answers are 0 when accepted and 1 for a digest that does not match, another player's
    // name, data without the fake header, or a 50000-byte image.
    void avatars()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        const QByteArray jpeg = fake_jpeg(3000);
        const auto upload = [&](Player &p, const QString &name, const QByteArray &bytes, const QString &digest) {
            // Avatars go as tagged text rather than as plain fields, so send_plain is used with
            // the encoded bytes.
            p->send_plain(
                QStringLiteral(
                    "qz_upload_avatar&<player_name>%1</player_name><avatar>%2</avatar><avatar_hash>%3</avatar_hash>")
                    .arg(name, encode_avatar_text(bytes), digest));
            return p->take(u"qz_upload_avatar_responce").value(1);
        };
        QCOMPARE(upload(a, "anna", jpeg, md5_digest(jpeg)), QStringLiteral("0"));
        QCOMPARE(upload(a, "anna", jpeg, md5_digest(fake_jpeg(10))), QStringLiteral("1"));
        QCOMPARE(upload(a, "bruno", jpeg, md5_digest(jpeg)), QStringLiteral("1"));
        QCOMPARE(upload(a, "anna", QByteArray(100, 'x'), md5_digest(QByteArray(100, 'x'))), QStringLiteral("1"));
        QCOMPARE(upload(a, "anna", fake_jpeg(50000), md5_digest(fake_jpeg(50000))), QStringLiteral("1"));

        b->clear();
        // The first download reply is taken and dropped. The second is read as a raw line through
        // the signal so that its tags can be parsed.
        b->send(u"qz_download_avatar&", {"anna"});
        b->take(u"qz_download_avatar_responce");
        b->send(u"qz_download_avatar&", {"anna"});
        QString line;
        // The handler is attached after the send; the reply is only read when the event loop runs,
        // which QTRY_VERIFY does while it waits.
        QObject::connect(b.wire.get(), &WireClient::line_received, [&](const QString &l) { line = l; });
        QTRY_VERIFY(line.startsWith(QStringLiteral("qz_download_avatar_responce&")));
        QCOMPARE(tagged_value(line, u"player_name"), QStringLiteral("anna"));
        QCOMPARE(decode_avatar_text(tagged_value(line, u"avatar")), jpeg);

        // Setting a lover together with the avatar digest makes login fields 4 and 5 show the
        // lover and that digest.
        b->send(u"qz_set_my_lover&", {b.id, "anna", md5_digest(jpeg)});
        b->take(u"qz_set_my_lover_responce");
        QCOMPARE(h.login(*b.wire, b.serial, b.password, b.bios, b.disk).mid(4, 2),
                 (QStringList{"anna", md5_digest(jpeg)}));
    }

    // Logins are gathered into one line for a moment: a player hears every
    // event after its own login, once, and none before it (its game load
    // already shows those); any other broadcast sends what is gathered first.
    void gathered_events_reach_each_player_from_its_login()
    {
        ServerOptions o = test_options();
        // With a one-minute interval, events are only sent when flush_events is called here.
        o.events_flush_ms = 60'000; // flushed by hand below
        Harness h(o);
        SessionHub &hub = h.server.hub();
        Player a = h.player("anna");
        // Sends anna's own login event so that she starts from an empty gathering.
        hub.flush_events();
        QCOMPARE(WireClient::records(a->take(u"qz_broadcast_login_events"), 1), (QList<QStringList>{{"anna"}}));
        // Registered first: a new player's broadcast would send the logins.
        auto b = h.connect();
        auto c = h.connect();
        const QString b_serial = h.register_account(*b, "bruno", "pw", "house", QString(), "BIOS-b", "DISK-b");
        const QString c_serial = h.register_account(*c, "carla", "pw", "house", QString(), "BIOS-c", "DISK-c");
        // Sends the registration news and clears it, so that only the two logins remain gathered.
        hub.flush_events();
        Harness::settle();
        a->clear();
        QCOMPARE(h.login(*b, b_serial, "pw", "BIOS-b", "DISK-b").value(1), QStringLiteral("0"));
        QCOMPARE(h.login(*c, c_serial, "pw", "BIOS-c", "DISK-c").value(1), QStringLiteral("0"));
        Harness::settle();
        // Both logins are held back until the next flush.
        QVERIFY(!a->has(u"qz_broadcast_login_events"));

        hub.flush_events();
        const QStringList seen = a->take(u"qz_broadcast_login_events");
        QCOMPARE(WireClient::records(seen, 1), (QList<QStringList>{{"bruno"}, {"carla"}}));
        // Field 3 counts anna, bruno and carla.
        QCOMPARE(seen.value(3), QStringLiteral("3")); // the users online when the line left
        QCOMPARE(WireClient::records(b->take(u"qz_broadcast_login_events"), 1),
                 (QList<QStringList>{{"bruno"}, {"carla"}}));
        // carla logged in after bruno, so she hears only her own login.
        QCOMPARE(WireClient::records(c->take(u"qz_broadcast_login_events"), 1), (QList<QStringList>{{"carla"}}));
        Harness::settle();
        // Each player received exactly one login line.
        for (WireClient *w : {a.wire.get(), b.get(), c.get()})
            QVERIFY(!w->has(u"qz_broadcast_login_events"));

        // Joins and logins that come in turn gather into one line of each
        // kind: the two lanes keep their own order.
        Player e = h.player("emil");
        Player f = h.player("fritz");
        // gina is registered and flushed before the logins and joins, so only those are gathered.
        auto g = h.connect();
        const QString g_serial = h.register_account(*g, "gina", "pw", "house", QString(), "BIOS-g", "DISK-g");
        hub.flush_events();
        Harness::settle();
        a->clear();
        QCOMPARE(h.join(e, QStringLiteral("r0")), QStringLiteral("0"));
        QCOMPARE(h.login(*g, g_serial, "pw", "BIOS-g", "DISK-g").value(1), QStringLiteral("0"));
        QCOMPARE(h.join(f, QStringLiteral("r0")), QStringLiteral("0"));
        hub.flush_events();
        // One flush gives one login line and one join line, with emil before fritz as they joined.
        QCOMPARE(WireClient::records(a->take(u"qz_broadcast_login_events"), 1), (QList<QStringList>{{"gina"}}));
        const QList<QStringList> joins = WireClient::records(a->take(u"qz_broadcast_join_game_events"), 1);
        QCOMPARE(joins.size(), 2);
        QCOMPARE(joins[0].value(0), QStringLiteral("emil"));
        QCOMPARE(joins[1].value(0), QStringLiteral("fritz"));
        Harness::settle();
        QVERIFY(!a->has(u"qz_broadcast_join_game_events"));
        // gina logged in after emil sat down: she hears fritz only.
        QCOMPARE(WireClient::records(g->take(u"qz_broadcast_join_game_events"), 1).value(0).value(0),
                 QStringLiteral("fritz"));
        QVERIFY(!g->has(u"qz_broadcast_join_game_events"));

        // A broadcast of another kind sends the gathered events first.
        Player d = h.player("dora");
        Harness::settle();
        a->clear(); // her registration's news; her login still waits
        hub.broadcast(WireLine(u"qz_server_says").add(u"later"));
        QTRY_VERIFY(a->has(u"qz_server_says"));
        // The gathered login line is delivered before the server message.
        QCOMPARE(WireClient::command_of(a->pending().value(0)), QStringLiteral("qz_broadcast_login_events"));
        QCOMPARE(WireClient::records(a->take(u"qz_broadcast_login_events"), 1), (QList<QStringList>{{"dora"}}));
    }

    // A second login with the same account closes the first connection. bruno hears a logout and
    // then a login counting 2 users, then a final logout counting 1.
    void presence_and_a_second_login()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        b->clear();
        // anna logs in again from another connection: the first one is closed.
        auto again = h.connect();
        QCOMPARE(h.login(*again, a.serial, a.password, a.bios, a.disk).value(1), QStringLiteral("0"));
        QVERIFY(a->wait_disconnected());
        const QStringList out = b->take(u"qz_broadcast_logout_events");
        QCOMPARE(WireClient::records(out, 1), (QList<QStringList>{{"anna"}}));
        const QStringList in = b->take(u"qz_broadcast_login_events");
        QCOMPARE(in.value(3), QStringLiteral("2"));
        // Logging out from the new connection uses anna's id and leaves only bruno online.
        again->send(u"qz_user_logout&", {a.id});
        QCOMPARE(b->take(u"qz_broadcast_logout_events").value(3), QStringLiteral("1"));
        QCOMPARE(h.server.hub().users_online(), 1);
    }

    // The administrator logs in with admin_serial and the admin password; login field 14 is "1".
    // Virtual logins then go through the same login command.
    void virtual_players_of_an_administrator()
    {
        Harness h(with_admin());
        Player a = h.player("anna");
        auto admin = h.connect();
        const QStringList f = h.login(*admin, h.server.admin_serial(), "root-pw");
        QCOMPARE(f.value(1), QStringLiteral("0"));
        QCOMPARE(f.value(14), QStringLiteral("1"));
        const QString digest = md5("v");
        // Not from an ordinary player's connection.
        a->send(u"qz_user_login&", {"1", digest, "VPLAYER", "VIRTUALPLAYERS", "0"});
        QCOMPARE(a->take(u"qz_virtual_user_login_responce").value(2), QStringLiteral("`"));
        QStringList ids;
        // Each virtual login echoes the number in field 1, returns an id in field 2 and the name
        // virtual_<n> in field 3.
        for (const char *n : {"1", "3"}) {
            admin->send(u"qz_user_login&", {n, digest, "VPLAYER", "VIRTUALPLAYERS", "0"});
            const QStringList v = admin->take(u"qz_virtual_user_login_responce");
            QCOMPARE(v.value(1), QString::fromLatin1(n));
            QCOMPARE(v.value(3), QStringLiteral("virtual_") + QString::fromLatin1(n));
            ids.append(v.value(2));
        }
        // The first login as number 5 is accepted with md5("other"); a later one with another
        // digest is refused with "`".
        admin->send(u"qz_user_login&", {"5", md5("other"), "VPLAYER", "VIRTUALPLAYERS", "0"});
        QVERIFY(admin->take(u"qz_virtual_user_login_responce").value(2) != u"`"); // first use sets the password
        admin->send(u"qz_user_login&", {"5", digest, "VPLAYER", "VIRTUALPLAYERS", "0"});
        QCOMPARE(admin->take(u"qz_virtual_user_login_responce").value(2), QStringLiteral("`"));

        QStringList entries;
        for (const QString &id : ids) {
            // A virtual player's join answers with its own reply, carrying the id and an entry in
            // field 2; no ordinary join reply is sent.
            admin->send(u"qz_join_game&", {"r0", id, "0"});
            const QStringList j = admin->take(u"qz_virtual_join_game_responce");
            QCOMPARE(j.value(1), id);
            entries.append(j.value(2));
        }
        QVERIFY(!admin->has(u"qz_join_game_responce"));
        QVERIFY(h.advance_through("start game"));
        // A bet under entry 0 is broadcast to anna as virtual_1 at table r0; the administrator
        // gets no ordinary bet reply.
        admin->send(u"qz_process_player_bets&", {"virtual_1", entries[0], "1", "2000", "<3>20</3><145>25</145>", "0"});
        const QList<QStringList> bets = WireClient::records(a->take(u"qz_broadcast_players_bets"), 1);
        QCOMPARE(bets.value(0).mid(0, 3), (QStringList{"virtual_1", "r0", "<3>20</3><145>25</145>"}));
        QVERIFY(!admin->has(u"qz_process_player_bets_responce"));
        // The exit reaches other players, but no exit reply comes back.
        admin->send(u"qz_exit_game&", {entries[1]});
        QVERIFY(!a->take(u"qz_broadcast_exit_game_events").isEmpty());
        QVERIFY(!admin->has(u"qz_exit_game_responce"));
        // The administrator's logout takes the virtual players along.
        admin->send(u"qz_user_logout&", {f.value(2)});
        Harness::settle();
        QCOMPARE(h.server.hub().users_online(), 1);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestServerAccounts)
#include "test_server_accounts.moc"
