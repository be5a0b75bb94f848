// dk-fuzz-seeds: the fuzz targets' seed corpora and dictionaries, recorded
// from our own reference server. Players register, log in, play a whole game,
// use the cashier, lovers, avatars and the administrator's functions, so that
// every line the server can send and every request a client sends is seen.
//
//   dk-fuzz-seeds SOURCE_DIR OUT_DIR
//
// writes OUT_DIR/incoming_lines/ (server lines, one per file, a few of each
// name), OUT_DIR/server_requests/ (plain request lines), and the dictionaries
// OUT_DIR/*.dict. SOURCE_DIR gives an avatar picture of our assets.

#include "server_harness.h"

#include "core/account/avatar_codec.h"
#include "core/net/code_page.h"
#include "core/net/wire_codec.h"
#include "core/net/message_catalogue.h"
#include "core/net/wire_text.h"
#include "server/store/records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdio>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// At most this many files are kept per message name in each folder, but every name is still noted
// for the coverage check in main.
constexpr int kSamplesPerName = 3;

// Records the session into an in-memory map from file path to bytes, then writes it out. Lines the
// watched clients receive go under incoming_lines. Requests go under server_requests as plain text
// and under request_decoding as encoded bytes. Files are named folder/name-n, with n from 1 to
// kSamplesPerName.
class Recorder {
public:
    explicit Recorder(const QString &out)
        : out_(out)
    {
    }

    // Every line this client receives is kept, whatever the server sends it during the session.
    void watch(WireClient &w)
    {
        QObject::connect(&w, &WireClient::line_received, [this](const QString &line) { keep(u"incoming_lines", line); });
    }

    // Sends a request and keeps its plain text.
    void send(WireClient &w, QStringView command, const QStringList &values = {})
    {
        // request_line builds the plain text from the command and values; send_plain then records
        // that same text and sends it.
        send_plain(w, request_line(command, values));
    }
    void send_plain(WireClient &w, const QString &plain)
    {
        // The server's fuzz target runs a line starting with "#" as the
        // administrator's.
        keep(u"server_requests", (admins_.contains(&w) ? QStringLiteral("#") : QString()) + plain);
        // The decoding seed stores the bytes from encode_request instead of the wire form of the
        // plain line.
        keep(u"request_decoding", plain, encode_request(plain));
        w.send_plain(plain);
    }
    void mark_admin(WireClient &w) { admins_.insert(&w); }

    // Returns every name seen in a folder, including names past the sample cap. An unknown folder
    // gives an empty set.
    QSet<QString> names(QStringView kind) const { return seen_.value(kind.toString()); }

    // Byte streams as the socket reads them: recorded lines with their CR LF,
    // lines over the framing target's small limit, bare LF, lone CR, NUL, and
    // an unfinished line at the end. The first byte seeds the read sizes.
    void add_streams()
    {
        // Only received lines feed the streams, taken in the wire form keep stored them in.
        QList<QByteArray> lines;
        for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
            if (it.key().startsWith(u"incoming_lines/"))
                lines << it.value();
        }
        // Sorted by size, so the first twelve are the shortest lines and lines.value(0) is the
        // shortest of all.
        std::sort(lines.begin(), lines.end(), [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
        QByteArray shortest = "\x01";
        QByteArray mixed = "\x07";
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i < 12)
                shortest += lines[i] + "\r\n";
            // Takes every ninth line under 400 bytes. It is ended by a lone CR at i = 0, 18, … or
            // a bare LF at i = 9, 27, …, then followed by its first five bytes and CR LF.
            if (i % 9 == 0 && lines[i].size() < 400)
                mixed += lines[i] + (i % 2 ? "\n" : "\r") + lines[i].left(5) + "\r\n";
        }
        files_.insert(QStringLiteral("line_framing/short-lines"), shortest + "qz_unfinished&1");
        // The explicit length of 15 keeps the NUL and the bytes after it; built from a plain
        // literal, the array would stop at the NUL.
        files_.insert(QStringLiteral("line_framing/mixed-ends"), mixed + QByteArray("qz_nul&\0after\r\n", 15));
        // After the leading byte come 200 'x' bytes and CR LF, then the shortest recorded line.
        // The stream ends with 150 'y' bytes closed by a lone CR.
        files_.insert(QStringLiteral("line_framing/long-then-short"),
                      "\x30" + QByteArray(200, 'x') + "\r\n" + lines.value(0) + "\r\n" + QByteArray(150, 'y') + "\r");
    }

    bool write_all() const
    {
        bool ok = true;
        for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
            // Parent folders are made for each file. A failed write makes the result false without
            // stopping the other writes.
            QDir().mkpath(QFileInfo(out_ + u'/' + it.key()).absolutePath());
            QFile f(out_ + u'/' + it.key());
            ok &= f.open(QIODevice::WriteOnly) && f.write(it.value()) == it.value().size();
        }
        return ok;
    }

private:
    void keep(QStringView kind, const QString &line, const QByteArray &bytes = {})
    {
        // The name is the text before the first "&", with any "#" removed so that admin requests
        // share names with everyone else's.
        const QString name = line.section(u'&', 0, 0).remove(u'#');
        const QString folder = kind.toString() + u'/';
        seen_[kind.toString()].insert(name);
        int &n = counts_[folder + name];
        // Past the cap, the name stays in seen_ but no file is added.
        if (n >= kSamplesPerName)
            return;
        ++n;
        const QString file = folder + name + u'-' + QString::number(n);
        // Example: the first line received named qz_join_game_responce becomes
        // incoming_lines/qz_join_game_responce-1.
        files_.insert(file, bytes.isEmpty() ? to_wire(line) : bytes);
    }

    QString out_;
    QSet<const WireClient *> admins_;
    QHash<QString, int> counts_;
    QHash<QString, QSet<QString>> seen_;
    QHash<QString, QByteArray> files_;
};

// One connected player. serial comes from the register reply, id from the login reply and entry
// from the join reply, each as value(2) of that reply.
struct Seat {
    std::unique_ptr<WireClient> wire;
    QString name;
    QString serial;
    QString id;
    QString entry;
    WireClient &operator*() { return *wire; }
};

// Used as both ends of every search's date range.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Registers and logs in a new player over a fresh connection: serial search, referral, name and
// email checks, registration, login status, then login. The password digest and the bios and disk
// strings are all built from the name.
Seat registered(Harness &h, Recorder &rec, const QString &name, const QString &referral)
{
    Seat s;
    s.wire = h.connect();
    s.name = name;
    rec.watch(*s.wire);
    const QString bios = QStringLiteral("BIOS-") + name;
    const QString disk = QStringLiteral("DISK-") + name;
    rec.send(*s, u"qz_search_sn&", {bios, disk});
    s.wire->take(u"qz_search_sn_responce");
    rec.send(*s, u"qz_check_referral_code&", {referral});
    rec.send(*s, u"qz_check_player_name&", {name});
    rec.send(*s, u"qz_check_email&", {name, name + QStringLiteral("@mail.example")});
    rec.send(*s, u"qz_update_register_my_account&",
             {"register", "`", name, "0", name + QStringLiteral("@mail.example"), "0", md5(name), "`", referral, bios,
              disk});
    s.serial = s.wire->take(u"qz_update_register_my_account_responce").value(2);
    rec.send(*s, u"qz_get_user_login_status&");
    rec.send(*s, u"qz_user_login&", {s.serial, md5(name), bios, disk, "1"});
    s.id = s.wire->take(u"qz_user_login_responce").value(2);
    s.wire->take(u"qz_load_game_responce");
    return s;
}

// The entry read here is what later bets and exits of this seat send.
void join(Recorder &rec, Seat &s, const QString &room)
{
    rec.send(*s, u"qz_join_game&", {room, s.id, "1"});
    s.entry = s.wire->take(u"qz_join_game_responce").value(2);
}

void searches(Recorder &rec, Seat &s)
{
    // Each request name minus its "&", plus "_responce", names the reply: "qz_get_deposits&" takes
    // qz_get_deposits_responce.
    for (QStringView r : {u"qz_get_deposits&", u"qz_get_tickets&", u"qz_get_referrals&", u"qz_get_referral_earnings&",
                          u"qz_get_winnings&", u"qz_get_withdraws&", u"qz_get_fans&"}) {
        rec.send(*s, r, {s.name, today(), today()});
        s.wire->take(r.chopped(1).toString() + QStringLiteral("_responce"));
    }
    rec.send(*s, u"qz_get_games&", {today()});
    s.wire->take(u"qz_get_games_responce");
}

// Plays one scripted session with three players, an administrator and two virtual players,
// recording everything sent and received. Returns false as soon as the game fails to start or the
// server fails to advance.
bool play_everything(Harness &h, Recorder &rec, const QByteArray &avatar)
{
    Seat anna = registered(h, rec, QStringLiteral("anna"), QStringLiteral("house"));
    // bruno and carla register with anna's name as referral code, so anna has referrals to search.
    Seat bruno = registered(h, rec, QStringLiteral("bruno"), QStringLiteral("anna"));
    Seat carla = registered(h, rec, QStringLiteral("carla"), QStringLiteral("anna"));

    // Account, password, avatar, lover.
    rec.send(*anna, u"qz_update_register_my_account&",
             {"update", anna.serial, "anna", "0", "anna@mail.example", "-1", md5("anna"), "a note", "`", "BIOS-anna",
              "DISK-anna"});
    anna.wire->take(u"qz_update_register_my_account_responce");
    rec.send(*carla, u"qz_reset_password&", {carla.serial, "carla", "`"});
    carla.wire->take(u"qz_reset_password_responce");
    rec.send_plain(*anna, QStringLiteral("qz_upload_avatar&<player_name>anna</player_name><avatar>%1</avatar>"
                                         "<avatar_hash>%2</avatar_hash>")
                              .arg(encode_avatar_text(avatar), md5_digest(avatar)));
    anna.wire->take(u"qz_upload_avatar_responce");
    rec.send(*bruno, u"qz_download_avatar&", {"anna"});
    bruno.wire->take(u"qz_download_avatar_responce");
    rec.send(*anna, u"qz_get_players&", {"br"});
    anna.wire->take(u"qz_get_players_responce");
    rec.send(*anna, u"qz_set_my_lover&", {anna.id, "bruno", "`"});
    anna.wire->take(u"qz_set_my_lover_responce");

    // The administrator and two virtual players.
    auto admin = h.connect();
    rec.watch(*admin);
    // Marked before its first request, so all of its recorded requests carry the "#" prefix.
    rec.mark_admin(*admin);
    // This digest matches the admin_password that main sets to "root-pw".
    rec.send(*admin, u"qz_user_login&", {h.server.admin_serial(), md5("root-pw"), "`", "`", "1"});
    const QString admin_id = admin->take(u"qz_user_login_responce").value(2);
    rec.send(*admin, u"qz_get_srs_data&");
    admin->take(u"qz_get_srs_data_responce");
    QStringList virtual_entries;
    // Two virtual players log in through the administrator's connection and join r0. Their entries
    // are used for the admin's bet and exit below.
    for (const char *n : {"1", "3"}) {
        rec.send(*admin, u"qz_user_login&", {n, md5("v"), "VPLAYER", "VIRTUALPLAYERS", "0"});
        const QString id = admin->take(u"qz_virtual_user_login_responce").value(2);
        rec.send(*admin, u"qz_join_game&", {"r0", id, "0"});
        virtual_entries << admin->take(u"qz_virtual_join_game_responce").value(2);
    }

    // A game in r5, with bets, an exit, winners and the end.
    join(rec, anna, QStringLiteral("r5"));
    join(rec, bruno, QStringLiteral("r5"));
    join(rec, carla, QStringLiteral("r5"));
    if (!h.advance_through(QStringLiteral("start game")))
        return false;
    // Bets go in after the game has started and before the loop below plays it out.
    rec.send(*anna, u"qz_process_player_bets&", {"anna", anna.entry, "1", "2000", "<17>25</17><145>10</145>", "1"});
    anna.wire->take(u"qz_process_player_bets_responce");
    rec.send(*admin, u"qz_process_player_bets&", {"virtual_1", virtual_entries[0], "1", "2000", "<3>20</3>", "0"});
    rec.send(*carla, u"qz_exit_game&", {carla.entry});
    carla.wire->take(u"qz_exit_game_responce");
    rec.send(*admin, u"qz_exit_game&", {virtual_entries[1]});
    // Advances one step at a time until the game leaves Playing, so the winners and the end reach
    // every watched client.
    while (h.server.game().stage() == GameCycle::Stage::Playing) {
        if (!h.server.advance())
            return false;
    }
    Harness::settle(50);
    rec.send(*anna, u"qz_get_player_earnings&", {anna.id});
    anna.wire->take(u"qz_get_player_earnings_responce");
    rec.send(*anna, u"qz_remove_my_lover&", {anna.id});
    anna.wire->take(u"qz_remove_my_lover_responce");

    // The cashier.
    const QString card = h.server.run_command(QStringLiteral("card 25")).section(QStringLiteral("Payment ID "), 1);
    // The payment id is the text after "Payment ID " in the output of the operator's "card 25"
    // command.
    rec.send(*anna, u"qz_add_payment&", {"anna", card});
    anna.wire->take(u"qz_add_payment_responce");
    rec.send(*anna, u"qz_get_payment_status&", {anna.id, card});
    anna.wire->take(u"qz_get_payment_status_responce");
    // One internal and one external withdrawal, so both request forms are recorded.
    rec.send(*anna, u"qz_withdraw&", {anna.id, "1", "in", "`", "`"});
    anna.wire->take(u"qz_withdraw_responce");
    rec.send(*anna, u"qz_withdraw&", {anna.id, "10", "ext", "BTC", "bc1qexamplewallet"});
    anna.wire->take(u"qz_withdraw_responce");
    searches(rec, anna);
    searches(rec, bruno);

    // The next game, called off by the operator; then everyone is sent home.
    while (h.server.game().stage() != GameCycle::Stage::TicketSales) {
        if (!h.server.advance())
            return false;
    }
    // bruno joins r10 during ticket sales before force_exit, and carla logs out before
    // force_logout, so the lines of those steps are recorded.
    join(rec, bruno, QStringLiteral("r10"));
    h.server.force_exit();
    Harness::settle(50);
    rec.send(*carla, u"qz_user_logout&", {carla.id});
    h.server.force_logout();
    Harness::settle(100);
    return true;
}

// Builds a fuzz dictionary. Each recorded name gets "&" appended, the names are sorted, and the
// extra words follow, one entry per line as w1="…", w2="…". A double quote inside an entry is
// written as \x22.
QString dictionary_of(const QSet<QString> &names, const QStringList &more)
{
    QStringList entries;
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    for (const QString &n : sorted)
        entries << n + u'&';
    entries << more;
    QString out = QStringLiteral("# Recorded by dk-fuzz-seeds from the reference server.\n");
    int k = 0;
    for (const QString &e : entries) {
        QString quoted;
        for (QChar c : e) {
            if (c == u'"')
                quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
        out += QStringLiteral("w%1=\"%2\"\n").arg(++k).arg(quoted);
    }
    return out;
}

bool write_text(const QString &path, const QString &text)
{
    QFile f(path);
    // The text is written as Latin-1. The check fails only on a write error, not on a short write.
    return f.open(QIODevice::WriteOnly) && f.write(text.toLatin1()) >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Expects exactly two arguments after the program name; otherwise exits with code 2.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: dk-fuzz-seeds SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    QFile picture(args[1] + QStringLiteral("/assets/dla.jpg"));
    if (!picture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dk-fuzz-seeds: no assets/dla.jpg under %s\n", qPrintable(args[1]));
        return 1;
    }
    const QByteArray avatar = picture.readAll();

    ServerOptions o = test_options();
    // Matches the md5("root-pw") the administrator logs in with during the session.
    o.admin_password = QStringLiteral("root-pw");
    o.rounds = 2;
    Harness h(o);
    Recorder rec(args[2]);
    if (!h.started || !play_everything(h, rec, avatar)) {
        std::fprintf(stderr, "dk-fuzz-seeds: the recorded session did not play through\n");
        return 1;
    }

    // Every name of the catalogues must have been seen.
    int missing = 0;
    const QSet<QString> lines = rec.names(u"incoming_lines");
    // Coverage check: every name in both message catalogues must have been received at least once.
    // Each gap is printed and counted.
    for (const auto &list : {QList<QStringView>(kAlwaysAcceptedMessages.begin(), kAlwaysAcceptedMessages.end()),
                             QList<QStringView>(kGatedMessages.begin(), kGatedMessages.end())}) {
        for (QStringView name : list) {
            if (!lines.contains(name.toString())) {
                std::fprintf(stderr, "dk-fuzz-seeds: the server never sent %s\n", qPrintable(name.toString()));
                ++missing;
            }
        }
    }
    const QSet<QString> requests = rec.names(u"server_requests");
    for (QStringView name : kRequests) {
        // kRequests names end in "&", while recorded names stop before it, hence chopped(1).
        if (!requests.contains(name.chopped(1).toString())) {
            std::fprintf(stderr, "dk-fuzz-seeds: no client sent %s\n", qPrintable(name.toString()));
            ++missing;
        }
    }

    // Extra dictionary words, among them field separators, room names, and numbers at and just
    // past the 32-bit integer range.
    const QStringList line_words = {"&", "^", "~", "`", "{1}", "{/1}", "{2}", "{/2}", "r0", "r5", "r10", "r25", "r100",
                                    "-1", "0", "1", "2", "3", "2147483647", "2147483648", "-2147483649",
                                    "99999999999999999999", "1.5", "23:59:59", "True", "False", "\\x00", "\\x0d\\x0a"};
    const QStringList request_words = {"^", "`", "<player_name>", "</player_name>", "<avatar>", "</avatar>",
                                       "<avatar_hash>", "</avatar_hash>", "<17>", "</17>", "r0", "r5", "r100", "in",
                                       "ext", "register", "update", "-1", "2147483648", "2026-12-12", "advance",
                                       "D41D8CD98F00B204E9800998ECF8427E"};
    // The output folder must exist before the dictionaries are written into it next to the
    // recorded files.
    QDir().mkpath(args[2]);
    // Called after the session, so the streams are built from every line received.
    rec.add_streams();
    const bool ok = rec.write_all() &&
                    write_text(args[2] + QStringLiteral("/incoming_lines.dict"), dictionary_of(lines, line_words)) &&
                    write_text(args[2] + QStringLiteral("/server_requests.dict"),
                               dictionary_of(requests, request_words));
    std::printf("dk-fuzz-seeds: %lld server line names, %lld request names, %d missing\n",
                qint64(lines.size()), qint64(requests.size()), missing);
    // Unseen names give exit code 1 even when every file was written.
    return ok && missing == 0 ? 0 : 1;
}
