#include "canberra_player.h"

#include <QTemporaryDir>

#include <canberra.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(CanberraPlayer, volumeBecomesDecibelsThatLibcanberraReadsBack)
{
    struct Case {
        float volume;
        double decibels;
    };
    const Case cases[] = {{1.0f, 0.0}, {0.7f, -3.10}, {0.5f, -6.02}, {0.05f, -26.02}, {2.0f, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        const std::optional<QByteArray> text = CanberraPlayer::decibels(c.volume);
        ASSERT_TRUE(text);
        char *end = nullptr;
        EXPECT_NEAR(std::strtod(text->constData(), &end), c.decibels, 0.005);
        EXPECT_EQ(*end, '\0');
    }
    EXPECT_EQ(CanberraPlayer::decibels(0.0f), std::nullopt);
    EXPECT_EQ(CanberraPlayer::decibels(-1.0f), std::nullopt);
    EXPECT_EQ(CanberraPlayer::decibels(std::nanf("")), std::nullopt);
}

// An ALSA null device plays without sound hardware, so libcanberra reports
// whether it found the sound instead of failing for want of a device.
// Points ALSA at a null device for the life of the process.
void useNullAlsaDevice()
{
    static QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("asound.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pcm.!default { type null }\n");
    file.close();
    qputenv("ALSA_CONFIG_PATH", config.toLocal8Bit());
}

TEST(CanberraPlayer, playsThemeSoundsAndReportsUnknownOnes)
{
    useNullAlsaDevice();
    CanberraPlayer player("alsa");
    EXPECT_TRUE(player.play(QStringLiteral("complete"), 0.7f)) << ca_strerror(player.lastError());
    player.stop();
    EXPECT_FALSE(player.play(QStringLiteral("no-such-sound-anywhere"), 0.7f));
    EXPECT_EQ(player.lastError(), CA_ERROR_NOTFOUND);
    EXPECT_FALSE(player.play(QStringLiteral("complete"), 0.0f)); // silence plays nothing
    EXPECT_TRUE(player.play(QStringLiteral("bell"), 1.0f)) << ca_strerror(player.lastError());
    player.stop();
}

// Playback threads may still be finishing when a player goes, as at quit.
TEST(CanberraPlayer, playersGoWhileTheirSoundsPlay)
{
    useNullAlsaDevice();
    for (int i = 0; i < 20; ++i) {
        auto first = std::make_unique<CanberraPlayer>("alsa");
        CanberraPlayer second("alsa");
        EXPECT_TRUE(first->play(QStringLiteral("complete"), 0.7f)) << ca_strerror(first->lastError());
        EXPECT_TRUE(second.play(QStringLiteral("bell"), 0.7f)) << ca_strerror(second.lastError());
        first.reset(); // cancels only its own sound
        if (i % 2)
            second.stop();
    }
}

} // namespace
