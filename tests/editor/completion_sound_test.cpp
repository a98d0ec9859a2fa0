/*
 * Checks which sound event and volume a CompletionSound asks its player for, with a fake player
 * that writes its calls down as text and makes no noise. A test stores a name and a volume in the
 * settings, calls play() and compares the recorded calls in order. What the fake returns from
 * play() matters as well, because it decides whether the next sound is preceded by a stop.
 */
#include "completion_sound.h"

#include "defaults.h"
#include "sound_player.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FakePlayer final : public SoundPlayer {
public:
    bool play(const QString &eventId, float volume) override
    {
        // The default number format keeps six significant digits, so 0.7f, about 0.69999999 as a
        // double, is written as 0.7.
        calls.append(QStringLiteral("play %1 %2").arg(eventId).arg(double(volume)));
        volumes.append(volume);
        return plays;
    }
    void stop() override { calls.append(QStringLiteral("stop")); }

    QStringList calls;
    // The exact floats, since the text in calls is rounded.
    QList<float> volumes;
    bool plays = true; // false: as if the sound could not start
};

class CompletionSoundTest : public ::testing::Test {
protected:
    // The order of these members matters: the settings file lies in dir, and sound uses both
    // defaults and player. Destruction runs backwards, so the folder goes last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("Vantlo.conf"))};
    FakePlayer player;
    CompletionSound sound{defaults, player};
};

TEST_F(CompletionSoundTest, playsGlassAtSevenTenthsByDefault)
{
    sound.play();
    EXPECT_EQ(player.calls, QStringList{QStringLiteral("play complete 0.7")});
    EXPECT_EQ(player.volumes, QList<float>{0.7f}); // in single precision
}

TEST_F(CompletionSoundTest, readsTheStoredNameAndVolumeEachTime)
{
    defaults.set(QStringLiteral("soundName"), QStringLiteral("Ping"));
    defaults.set(QStringLiteral("soundVolume"), 0.25);
    sound.play();
    defaults.set(QStringLiteral("soundName"), QStringLiteral("Basso"));
    defaults.set(QStringLiteral("soundVolume"), QStringLiteral("0.5")); // as INI keeps it
    sound.play();
    EXPECT_EQ(player.calls, (QStringList{QStringLiteral("play bell 0.25"), QStringLiteral("stop"),
                                         QStringLiteral("play dialog-error 0.5")}));
}

TEST_F(CompletionSoundTest, fallsBackToGlassAndSevenTenths)
{
    struct Case {
        QVariant name;
        QVariant volume;
        const char *call;
    };
    // The last volume, 1e300, is more than a float can hold and still has to arrive as 1.
    const Case cases[] = {
        {QStringLiteral("Trumpet"), 0.3, "play complete 0.3"}, // no such sound
        {QStringLiteral("glass"), QVariant(), "play complete 0.7"}, // names match exactly
        {QString(), QStringLiteral("loud"), "play complete 0.7"}, // a volume that is no number
        {QStringLiteral("Tink"), 1.5, "play audio-volume-change 1"}, // volumes lie within 0 to 1
        {QStringLiteral("Tink"), -0.2, "play audio-volume-change 0"},
        {QStringLiteral("Tink"), 1e300, "play audio-volume-change 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        defaults.set(QStringLiteral("soundName"), c.name);
        // The cases share one settings file. Without the removal the second case would still read
        // 0.3 from the first.
        if (c.volume.isValid())
            defaults.set(QStringLiteral("soundVolume"), c.volume);
        else
            defaults.remove(QStringLiteral("soundVolume"));
        // A new player and a new sound for each case, so no stop for the sound of an earlier case
        // gets into the calls.
        FakePlayer fresh;
        CompletionSound(defaults, fresh).play();
        EXPECT_EQ(fresh.calls, QStringList{QLatin1String(c.call)});
    }
}

TEST_F(CompletionSoundTest, aNewSoundStopsTheLastOne)
{
    sound.play();
    sound.play();
    sound.play();
    // Three plays make five calls, as the first has nothing to stop.
    EXPECT_EQ(player.calls, (QStringList{QStringLiteral("play complete 0.7"), QStringLiteral("stop"),
                                         QStringLiteral("play complete 0.7"), QStringLiteral("stop"),
                                         QStringLiteral("play complete 0.7")}));
}

TEST_F(CompletionSoundTest, aSoundThatDidNotStartIsNotStopped)
{
    // The first play returns false, so the second comes without a stop; the second returns true,
    // so the third stops it.
    player.plays = false;
    sound.play();
    player.plays = true;
    sound.play();
    sound.play();
    EXPECT_EQ(player.calls, (QStringList{QStringLiteral("play complete 0.7"), QStringLiteral("play complete 0.7"),
                                         QStringLiteral("stop"), QStringLiteral("play complete 0.7")}));
}

} // namespace
