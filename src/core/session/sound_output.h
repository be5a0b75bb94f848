#pragma once

#include <QString>
#include <QStringList>

namespace dk {

// The program's one sound channel: every new sound ends the one before.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the file looping, asynchronously; a missing file plays nothing.
    virtual void play_looping(const QString &path) = 0;
    virtual void stop() = 0;
    virtual void beep() = 0;
    // 0..65535, the same for both channels.
    virtual void set_volume(int volume) = 0;
};

// A silent channel that remembers what it was asked, for tests and headless runs.
class RecordingSound : public SoundOutput {
public:
    void play_looping(const QString &path) override
    {
        playing = path;
        events << QStringLiteral("play ") + path.section(u'/', -1);
    }
    void stop() override
    {
        playing.clear();
        events << QStringLiteral("stop");
    }
    void beep() override { events << QStringLiteral("beep"); }
    void set_volume(int v) override { volume = v; }

    QString playing;
    QStringList events;
    int volume = -1;
};

} // namespace dk
