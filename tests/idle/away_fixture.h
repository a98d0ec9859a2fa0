#pragma once

#include "store_fixture.h"

#include <QLocale>

class QPushButton;
class QWidget;

// A store in UTC and the en_US locale with a running timer for "Garden", and
// absences made through the store's own away operations.
class AwayTest : public StoreTest {
protected:
    AwayTest();
    ~AwayTest() override;

    // Midnight UTC of the fixture's day, and a time of that day.
    static constexpr Instant day = 699926400; // 2023-03-07
    static constexpr Instant at(int h, int m, int s = 0) { return day + h * 3600 + m * 60 + s; }

    // Away from `from`, back at `to` (the clock then stands at `to`).
    void absence(Instant from, Instant to);

    static QPushButton *button(QWidget *root, const char *name);

    QUuid garden;

private:
    QLocale m_locale;
};
