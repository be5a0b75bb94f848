#pragma once

namespace dk {

class ClientCore;
class Desktop;
struct Windows;

// What every window is given: the client's core, the other windows (each is
// made once and lives as long as the client) and the desktop services.
struct UiContext {
    ClientCore &core;
    Windows &windows;
    Desktop &desktop;
};

} // namespace dk
