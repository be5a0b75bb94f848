// Accounts through protocol players: registration and its checks, login with
// every result, serial numbers, password reset, account update, lovers,
// avatars, presence, and the administrator's virtual players.

#include "core/account/avatar_codec.h"
#include "server/store/database.h"
#include "server_harness.h"

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

QByteArray fake_jpeg(int size)
{
    QByteArray b("\xFF\xD8\xFF\xE0", 4);
    for (int i = 4; i < size; ++i)
        b += char(i * 7);
    return b;
}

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
        QTest::newRow("good") << "newbie"
                              << "newbie@mail.example"
                              << "house"
                              << "0";
        QTest::newRow("no e-mail") << "newbie"
                                   << ""
                                   << "anna"
                                   << "0";
        QTest::newRow("name taken") << "anna"
                                    << ""
                                    << "house"
                                    << "2";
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
        QTest::newRow("e-mail taken, other case") << "newbie"
                                                  << "ANNA@mail.example"
                                                  << "house"
                                                  << "3";
        QTest::newRow("e-mail malformed") << "newbie"
                                          << "newbie@mail"
                                          << "house"
                                          << "3";
        QTest::newRow("e-mail with quote") << "newbie"
                                           << "o'n@mail.example"
                                           << "house"
                                           << "3";
        QTest::newRow("both taken") << "anna"
                                    << "anna@mail.example"
                                    << "house"
                                    << "1";
        QTest::newRow("unknown referral") << "newbie"
                                          << ""
                                          << "nobody"
                                          << "4";
    }
    void registration_checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, referral);
        QFETCH(QString, code);
        Harness h;
        auto w = h.connect();
        QString got;
        QVERIFY(!h.register_account(*w, "anna", "pw", "house", "anna@mail.example", "B0", "D0").isEmpty());
        const QString serial = h.register_account(*w, name, "pw", referral, email, "B1", "D1", &got);
        QCOMPARE(got, code);
        QCOMPARE(serial.isEmpty(), code != u"0");
    }

    void live_checks()
    {
        Harness h;
        auto w = h.connect();
        QVERIFY(!h.register_account(*w, "anna", "pw", "house", "anna@mail.example").isEmpty());
        const auto ask = [&](QStringView command, const QStringList &values, QStringView reply) {
            w->send(command, values);
            return w->take(reply).value(1);
        };
        QCOMPARE(ask(u"qz_check_player_name&", {"bruno"}, u"qz_check_player_name_responce"), QStringLiteral("bruno"));
        QCOMPARE(ask(u"qz_check_player_name&", {"anna"}, u"qz_check_player_name_responce"), QStringLiteral("`"));
        QCOMPARE(ask(u"qz_check_player_name&", {"o'neil"}, u"qz_check_player_name_responce"), QStringLiteral("`"));
        QCOMPARE(ask(u"qz_check_email&", {"bruno", "b@mail.example"}, u"qz_check_email_responce"),
                 QStringLiteral("b@mail.example"));
        QCOMPARE(ask(u"qz_check_email&", {"bruno", "anna@mail.example"}, u"qz_check_email_responce"),
                 QStringLiteral("`"));
        QCOMPARE(ask(u"qz_check_email&", {"anna", "anna@mail.example"}, u"qz_check_email_responce"),
                 QStringLiteral("anna@mail.example"));
        QCOMPARE(ask(u"qz_check_referral_code&", {"house"}, u"qz_check_referral_code_responce"),
                 QStringLiteral("house"));
        QCOMPARE(ask(u"qz_check_referral_code&", {"anna"}, u"qz_check_referral_code_responce"), QStringLiteral("anna"));
        QCOMPARE(ask(u"qz_check_referral_code&", {"nobody"}, u"qz_check_referral_code_responce"), QStringLiteral("`"));
        QCOMPARE(ask(u"qz_search_sn&", {"BIOS1", "DISK1"}, u"qz_search_sn_responce").size(), 16);
        QCOMPARE(ask(u"qz_search_sn&", {"BIOS9", "DISK9"}, u"qz_search_sn_responce"), QStringLiteral("`"));
        QCOMPARE(ask(u"qz_search_sn&", {"`", "`"}, u"qz_search_sn_responce"), QStringLiteral("`"));
    }

    void login_results_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("bios");
        QTest::addColumn<int>("max_users");
        QTest::addColumn<QString>("code");
        QTest::newRow("success") << "own"
                                 << "pw"
                                 << "BIOS1" << 10 << "0";
        QTest::newRow("unknown serial") << "NOSUCHSERIAL"
                                        << "pw"
                                        << "BIOS1" << 10 << "1";
        QTest::newRow("another machine") << "own"
                                         << "pw"
                                         << "BIOS7" << 10 << "2";
        QTest::newRow("machine not known") << "own"
                                           << "pw"
                                           << "`" << 10 << "0";
        QTest::newRow("wrong password") << "own"
                                        << "wrong"
                                        << "BIOS1" << 10 << "3";
        QTest::newRow("too many users") << "own"
                                        << "pw"
                                        << "BIOS1" << 1 << "4";
    }
    void login_results()
    {
        QFETCH(QString, serial);
        QFETCH(QString, password);
        QFETCH(QString, bios);
        QFETCH(int, max_users);
        QFETCH(QString, code);
        ServerOptions o = test_options();
        o.max_users = max_users;
        Harness h(o);
        Player other = h.player("other");
        other->clear();
        auto w = h.connect();
        const QString own = h.register_account(*w, "anna", "pw", "house", "anna@mail.example");
        const QStringList f = h.login(*w, serial == u"own" ? own : serial, password, bios);
        QCOMPARE(f.size(), 15);
        QCOMPARE(f[1], code);
        if (code != u"0") {
            QVERIFY(!w->has(u"qz_load_game_responce"));
            return;
        }
        QCOMPARE(f[3], QStringLiteral("anna"));
        QCOMPARE(f.mid(4, 10), (QStringList{"house", "`", "0", "0", "5", "100", "0", "0", "anna@mail.example", "`"}));
        QCOMPARE(f[14], QStringLiteral("0"));
        QVERIFY(!w->take(u"qz_load_game_responce").isEmpty());
        QVERIFY(!w->take(u"qz_broadcast_game_players").isEmpty());
        const QList<QStringList> seen = WireClient::records(other->take(u"qz_broadcast_login_events"), 1);
        QCOMPARE(seen, (QList<QStringList>{{"anna"}}));
    }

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
        Statement s = h.server.database().prepare("SELECT password_hash FROM accounts WHERE name = ?");
        s.bind(1, QStringLiteral("anna"));
        QVERIFY(s.next());
        const QString stored = s.text(0);
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!stored.contains(md5(a.password), Qt::CaseInsensitive));
    }

    void new_players_are_announced_and_love_their_referrer()
    {
        Harness h;
        Player a = h.player("anna");
        auto w = h.connect();
        QVERIFY(!h.register_account(*w, "newbie", "pw", "anna", QString(), "B2", "D2").isEmpty());
        QCOMPARE(a->take(u"qz_broadcast_new_player_event").mid(1), (QStringList{"newbie", "anna"}));
        const QStringList f = h.login(*a.wire, a.serial, a.password, a.bios, a.disk);
        QCOMPARE(f.mid(6, 2), (QStringList{"1", "1"})); // one fan, one referral
    }

    void password_reset()
    {
        Harness h;
        Player a = h.player("anna");
        auto w = h.connect();
        w->send(u"qz_reset_password&", {"WRONGSERIAL", "anna", "`"});
        QCOMPARE(w->take(u"qz_reset_password_responce").value(1), QStringLiteral("0"));
        w->send(u"qz_reset_password&", {a.serial, "anna", "`"});
        const QStringList f = w->take(u"qz_reset_password_responce");
        QCOMPARE(f.value(1), QStringLiteral("1"));
        QCOMPARE(f.value(2).size(), 10);
        QCOMPARE(h.login(*w, a.serial, f.value(2), a.bios, a.disk).value(1), QStringLiteral("0"));
        QCOMPARE(h.login(*w, a.serial, a.password, a.bios, a.disk).value(1), QStringLiteral("3"));
    }

    void account_update()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        auto update = [&](Player &p, const QString &name, const QString &email, const QString &unchanged,
                          const QString &pw) {
            p->send(u"qz_update_register_my_account&",
                    {"update", p.serial, name, "-1", email, unchanged, md5(pw), "my note", "`", p.bios, p.disk});
            return p->take(u"qz_update_register_my_account_responce");
        };
        QCOMPARE(update(a, "anna", "anna@new.example", "0", "new-pw"),
                 (QStringList{"qz_update_register_my_account_responce", "0", a.serial}));
        QCOMPARE(update(b, "bruno", "ANNA@new.example", "0", "x").value(1), QStringLiteral("3"));
        QCOMPARE(update(b, "renamed", "`", "-1", "x").value(1), QStringLiteral("2"));
        const QStringList f = h.login(*a.wire, a.serial, "new-pw", a.bios, a.disk);
        QCOMPARE(f.mid(12, 2), (QStringList{"anna@new.example", "my note"}));
    }

    void lovers_and_fans()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        Player ann = h.player("annabel");
        b->send(u"qz_get_players&", {"ann"});
        const QStringList found = b->take(u"qz_get_players_responce");
        QCOMPARE(found.value(1), QStringLiteral("2"));
        QCOMPARE(WireClient::records(found, 1).value(0).mid(0, 3), (QStringList{"anna", "`", "0"}));
        QCOMPARE(found.value(3), QStringLiteral("2"));

        a->send(u"qz_set_my_lover&", {a.id, "bruno", "`"});
        QCOMPARE(a->take(u"qz_set_my_lover_responce").value(1), QStringLiteral("bruno"));
        QCOMPARE(WireClient::records(b->take(u"qz_broadcast_change_lover_events"), 1),
                 (QList<QStringList>{{"anna", "bruno", "house"}}));
        a->send(u"qz_set_my_lover&", {a.id, "anna", "`"}); // not oneself
        a->send(u"qz_set_my_lover&", {a.id, "nobody", "`"});
        a->send(u"qz_remove_my_lover&", {a.id});
        QCOMPARE(a->take(u"qz_remove_my_lover_responce").value(1), QStringLiteral("`"));
        QVERIFY(!a->has(u"qz_set_my_lover_responce"));
        QCOMPARE(WireClient::records(b->take(u"qz_broadcast_change_lover_events"), 1),
                 (QList<QStringList>{{"anna", "`", "bruno"}}));
        QCOMPARE(h.login(*a.wire, a.serial, a.password, a.bios, a.disk).value(4), QStringLiteral("`"));
        // Someone else's account cannot be changed.
        b->send(u"qz_set_my_lover&", {a.id, "annabel", "`"});
        b->send(u"qz_get_players&", {"annabel"});
        QVERIFY(!b->take(u"qz_get_players_responce").isEmpty());
        QVERIFY(!b->has(u"qz_set_my_lover_responce"));
    }

    void avatars()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        const QByteArray jpeg = fake_jpeg(3000);
        const auto upload = [&](Player &p, const QString &name, const QByteArray &bytes, const QString &digest) {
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
        b->send(u"qz_download_avatar&", {"anna"});
        b->take(u"qz_download_avatar_responce");
        b->send(u"qz_download_avatar&", {"anna"});
        QString line;
        QObject::connect(b.wire.get(), &WireClient::line_received, [&](const QString &l) { line = l; });
        QTRY_VERIFY(line.startsWith(QStringLiteral("qz_download_avatar_responce&")));
        QCOMPARE(tagged_value(line, u"player_name"), QStringLiteral("anna"));
        QCOMPARE(decode_avatar_text(tagged_value(line, u"avatar")), jpeg);

        b->send(u"qz_set_my_lover&", {b.id, "anna", md5_digest(jpeg)});
        b->take(u"qz_set_my_lover_responce");
        QCOMPARE(h.login(*b.wire, b.serial, b.password, b.bios, b.disk).mid(4, 2),
                 (QStringList{"anna", md5_digest(jpeg)}));
    }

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
        again->send(u"qz_user_logout&", {a.id});
        QCOMPARE(b->take(u"qz_broadcast_logout_events").value(3), QStringLiteral("1"));
        QCOMPARE(h.server.hub().users_online(), 1);
    }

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
        for (const char *n : {"1", "3"}) {
            admin->send(u"qz_user_login&", {n, digest, "VPLAYER", "VIRTUALPLAYERS", "0"});
            const QStringList v = admin->take(u"qz_virtual_user_login_responce");
            QCOMPARE(v.value(1), QString::fromLatin1(n));
            QCOMPARE(v.value(3), QStringLiteral("virtual_") + QString::fromLatin1(n));
            ids.append(v.value(2));
        }
        admin->send(u"qz_user_login&", {"5", md5("other"), "VPLAYER", "VIRTUALPLAYERS", "0"});
        QVERIFY(admin->take(u"qz_virtual_user_login_responce").value(2) != u"`"); // first use sets the password
        admin->send(u"qz_user_login&", {"5", digest, "VPLAYER", "VIRTUALPLAYERS", "0"});
        QCOMPARE(admin->take(u"qz_virtual_user_login_responce").value(2), QStringLiteral("`"));

        QStringList entries;
        for (const QString &id : ids) {
            admin->send(u"qz_join_game&", {"r0", id, "0"});
            const QStringList j = admin->take(u"qz_virtual_join_game_responce");
            QCOMPARE(j.value(1), id);
            entries.append(j.value(2));
        }
        QVERIFY(!admin->has(u"qz_join_game_responce"));
        QVERIFY(h.advance_through("start game"));
        admin->send(u"qz_process_player_bets&", {"virtual_1", entries[0], "1", "2000", "<3>20</3><145>25</145>", "0"});
        const QList<QStringList> bets = WireClient::records(a->take(u"qz_broadcast_players_bets"), 1);
        QCOMPARE(bets.value(0).mid(0, 3), (QStringList{"virtual_1", "r0", "<3>20</3><145>25</145>"}));
        QVERIFY(!admin->has(u"qz_process_player_bets_responce"));
        admin->send(u"qz_exit_game&", {entries[1]});
        QVERIFY(!a->take(u"qz_broadcast_exit_game_events").isEmpty());
        QVERIFY(!admin->has(u"qz_exit_game_responce"));
        // The administrator's logout takes the virtual players along.
        admin->send(u"qz_user_logout&", {f.value(2)});
        Harness::settle();
        QCOMPARE(h.server.hub().users_online(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerAccounts)
#include "test_server_accounts.moc"
