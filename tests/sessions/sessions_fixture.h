/*
 * Fixes locale and time zone and commits one project, so tests can expect exact date and time
 * texts.
 */
#pragma once

#include "store_fixture.h"

#include <QCoreApplication>
#include <QLocale>

// A store holding one project, for the log and its forms.
class SessionsTest : public StoreTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    Store &make(Project project)
    {
        // Read before the project is moved from below.
        projectID = project.id;
        Store::Library library;
        library.projects = {std::move(project)};
        open();
        store().setTimeZone(QTimeZone::utc());
        EXPECT_TRUE(StoreTestAccess::commit(store(), library));
        return store();
    }
    // Dereferences the lookup, so the project must still be in the store.
    const Project &stored() { return *findByID(store().committed().projects, projectID); }
    QList<WorkSession> sessions() { return stored().sessions; }

    // A fresh id per call keeps sessions with equal times distinct.
    static WorkSession session(Instant start, Seconds seconds)
    {
        return {QUuid::createUuid(), start, seconds};
    }

    QUuid projectID;
};
