#pragma once

#include <QObject>
#include <QStringList>

namespace dk {

// The 13 pen modes of the avatar mask, in the order the options offer them.
enum class MaskMode : int {
    Black, Copy, Mask, MaskNotPen, MaskPenNot, Nop, Not, NotCopy, NotMask, NotMerge, NotXor, White, Xor
};

inline const QStringList &mask_mode_names()
{
    static const QStringList names = {"Black", "Copy", "Mask", "MaskNotPen", "MaskPenNot", "Nop", "Not",
                                      "NotCopy", "NotMask", "NotMerge", "NotXor", "White", "Xor"};
    return names;
}

// The player's sound and mask choices, as the options window holds them.
class OptionsState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool beep_on_game_events = true;
    bool sound_on_game_events = true;
    bool background_sound = false;
    int sound_volume = 15000; // 0..65535
    MaskMode mask_mode = MaskMode::Nop;

Q_SIGNALS:
    void mask_mode_changed(dk::MaskMode mode);
    // A sound choice or the volume changed; the options window follows.
    void changed();
};

} // namespace dk
