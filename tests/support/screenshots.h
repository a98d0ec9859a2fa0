#pragma once

#include <QString>

class QWidget;

// Writes the widget as drawn in light and in dark appearance to
// build/screenshots/<page>-<state>-{light,dark}.png (with "@2x" for ratio 2),
// and returns to light. The widget is shown and laid out first.
void saveScreenshots(QWidget *widget, const QString &page, const QString &state, double ratio = 1);

// The folder the screenshots go to.
QString screenshotFolder();
