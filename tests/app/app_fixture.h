#pragma once

#include "defaults.h"
#include "services.h"
#include "store.h"

#include <QTemporaryDir>

#include <memory>

// A library folder, private preferences, a settable clock and services over
// them. The store is made at the first services->store().
struct AppScene {
    AppScene();
    // With the library written to the file first.
    explicit AppScene(const Store::Library &library);

    QString libraryPath() const { return dir.path() + QStringLiteral("/Kelvor/projects.json"); }
    void writeLibrary(const Store::Library &library) const;
    QByteArray fileBytes() const;
    Store &store() { return services->store(); }

    QTemporaryDir dir;
    Instant now = 700000000; // 2023-03-08 20:26:40 UTC
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Services> services;
};

TodoItem openItem(const QString &text);
TodoItem doneItem(const QString &text, Instant at = 699990000);
// A project with one list of `done` done and `open` open tasks.
Project projectWith(const QString &name, int done, int open, bool completed = false);
Store::Library libraryOf(QList<Project> projects);
