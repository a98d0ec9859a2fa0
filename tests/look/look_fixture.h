#pragma once

#include "colors.h"
#include "defaults.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QWidget;

// Preferences in a temporary INI file, never the user's.
class TempDefaults {
public:
    TempDefaults();
    Defaults &operator*() { return *m_defaults; }
    Defaults *operator->() { return m_defaults.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
};

// Sets the application palette of the appearance and lets widgets follow.
void useAppearance(Appearance appearance);

// Widget tests start and end in light appearance.
class LookTest : public ::testing::Test {
protected:
    void SetUp() override { useAppearance(Appearance::light); }
    void TearDown() override { useAppearance(Appearance::light); }
};

// top laid over an opaque bottom.
QColor over(const QColor &top, const QColor &bottom);
// Whether two colours differ by at most tolerance in each channel (0-255).
bool near(const QColor &a, const QColor &b, int tolerance = 2);
::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance = 2);

// The widget as drawn (device pixel ratio 1).
QImage render(QWidget *widget);
// Spins the event loop until done() or timeoutMs passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 2000);

// A solid PNG of the size and colour.
QByteArray pngBytes(const QSize &size, const QColor &color);
