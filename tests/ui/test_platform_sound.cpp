// The platform sound follows the audio outputs as they come and go: a game
// started without any output is not silent for the whole run.

#include "app/default_services.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

// A short mono 8 kHz PCM WAV file of silence.
bool write_wav(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const quint32 samples = 800;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(0);
    return out.status() == QDataStream::Ok;
}

} // namespace

class TestPlatformSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_sound_starts_when_an_output_appears()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("background.wav"));
        QVERIFY(write_wav(wav));
        bool output = false;
        QtSound sound([&output] { return output; });

        sound.play_looping(wav);
        QCOMPARE(sound.playing(), QString()); // no output: silent

        output = true;
        sound.outputs_changed();
        QCOMPARE(sound.playing(), wav); // the looping sound goes on there

        // The output goes away and another comes: still the same sound.
        output = false;
        sound.outputs_changed();
        QCOMPARE(sound.playing(), QString());
        output = true;
        sound.outputs_changed();
        QCOMPARE(sound.playing(), wav);

        // A stopped sound does not come back with a new output.
        sound.stop();
        sound.outputs_changed();
        QCOMPARE(sound.playing(), QString());
    }
};

QTEST_MAIN(TestPlatformSound)
#include "test_platform_sound.moc"
