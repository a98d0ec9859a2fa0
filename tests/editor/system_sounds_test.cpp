/*
 * Pins the list of sound names and the event ids looked up from them, then checks on disk that
 * each name's id has a sound file in the installed freedesktop theme.
 */
#include "system_sounds.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(SystemSounds, offersTheFourteenNamesInOrder)
{
    EXPECT_EQ(SystemSounds::names(),
              (QStringList{"Basso", "Blow", "Bottle", "Frog", "Funk", "Glass", "Hero", "Morse", "Ping", "Pop", "Purr",
                           "Sosumi", "Submarine", "Tink"}));
    EXPECT_EQ(SystemSounds::eventId(QStringLiteral("Glass")), QStringLiteral("complete"));
    EXPECT_EQ(SystemSounds::eventId(QStringLiteral("Ping")), QStringLiteral("bell"));
    // An unknown name and a null string both give no id at all, rather than an empty or default
    // one.
    EXPECT_EQ(SystemSounds::eventId(QStringLiteral("Trumpet")), std::nullopt);
    EXPECT_EQ(SystemSounds::eventId(QString()), std::nullopt);
}

TEST(SystemSounds, everyEventIdIsASoundOfTheInstalledFreedesktopTheme)
{
    const QString folder = QStringLiteral("/usr/share/sounds/freedesktop/stereo/");
    // Stops here with one clear message; otherwise each name would fail on its own.
    ASSERT_TRUE(QFileInfo::exists(folder)) << "sound-theme-freedesktop is not installed";
    for (const QString &name : SystemSounds::names()) {
        const std::optional<QString> id = SystemSounds::eventId(name);
        ASSERT_TRUE(id) << name.toStdString();
        // One of the three extensions is enough.
        const bool found = QFileInfo::exists(folder + *id + QStringLiteral(".oga"))
            || QFileInfo::exists(folder + *id + QStringLiteral(".ogg"))
            || QFileInfo::exists(folder + *id + QStringLiteral(".wav"));
        EXPECT_TRUE(found) << name.toStdString() << " -> " << id->toStdString();
    }
}

} // namespace
