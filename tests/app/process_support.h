#pragma once

// Small pieces the tests that run the built application as a process share.
#include "records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

inline Instant wallClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000 - unixEpochOffset;
}

// Polls done, handling this process's events between polls (QProcess learns of an exit there).
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A project of that name with the one list "Beds" holding one open task.
inline Project project(const QString &name)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("Water the beans");
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = QStringLiteral("Beds");
    list.items = {item};
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.lists = {list};
    return p;
}

// This process's environment for a run whose home, data, config, cache and runtime
// folders are those named folders under root, without the variables dropped.
inline QProcessEnvironment runEnvironment(const QString &root, std::initializer_list<const char *> dropped)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : dropped)
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    return env;
}
