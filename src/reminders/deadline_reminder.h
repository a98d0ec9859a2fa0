#pragma once

#include "records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <optional>

// One planned deadline notification.
struct DeadlineReminder {
    QString id;      // "deadline-" + upper-case list UUID + "-" + day offset
    QUuid listID;
    QString title;
    QString body;
    Instant date = 0;

    bool operator==(const DeadlineReminder &other) const = default;

    // The notifications that should be pending at now: lists with a deadline and
    // open tasks in projects that are not completed, on the deadline's day (and the
    // day before when dayBefore) at minuteOfDay in zone; at most 60, earliest first.
    static QList<DeadlineReminder> plan(const QList<Project> &projects, Instant now, qint64 minuteOfDay,
                                        bool dayBefore, const QTimeZone &zone);

    // The instant of hour:minute on day in zone. A time that a clock change skips
    // gives the first instant after the gap; a repeated time its first occurrence.
    // None when hour or minute is out of range or the day is invalid.
    static std::optional<Instant> wallTime(const QDate &day, qint64 hour, qint64 minute, const QTimeZone &zone);
};
