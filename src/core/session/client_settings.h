#pragma once

#include <QString>

#include <algorithm>
#include <cmath>

namespace dk {

// Deployment and run settings of one client, fixed at start.
struct ClientSettings {
    QString server_host = QStringLiteral("127.0.0.1");
    quint16 server_port = 1103;
    // The operator's server-status page, quoted in connection reports.
    QString server_status_url = QStringLiteral("https://orvanta.example/server-status");
    // The operator's address for referral-code requests.
    QString referral_email = QStringLiteral("referrals@orvanta.example");
    // The application folder; empty means the program's own folder when it is
    // writable, else the user's data folder.
    QString home_dir;
    // Every timer interval is multiplied by this; tests run the program's
    // clocks a hundred times faster without changing what a tick means.
    double time_scale = 1.0;
    // The wait for the server's serial-number answer at start-up.
    int search_sn_wait_ms = 500;

    int interval(int nominal_ms) const
    {
        return std::max(1, int(std::lround(nominal_ms * time_scale)));
    }
};

} // namespace dk
