#pragma once

#include "project_form.h"
#include "store_fixture.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;
class QLineEdit;
class QFileDialog;
class Alert;

// A store over a temporary folder in light appearance, with a main window the sheets open over.
class FormTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds projects by name straight through the store; returns their ids in order.
    QList<QUuid> addProjects(const QStringList &names);
    const Project *project(QUuid id);

    // Opens the sheet over the window, shown and active: for the project, or a new one.
    ProjectForm *openForm(std::optional<QUuid> projectID, const QString &suggested = QStringLiteral("\U0001F680"),
                          ProjectForm::Select select = {});

    QLineEdit *nameField() const;
    QPushButton *button(const QString &objectName) const;
    QWidget *part(const QString &objectName) const;
    QString previewText() const;
    // Replaces the name field's text by typing, as the user would.
    void typeName(const QString &text);
    // Waits for the sheet to close and go.
    bool closed();
    // The open logo dialog, once it shows.
    QFileDialog *logoDialog() const;
    Alert *logoAlert() const;
    // A file in the temporary folder holding bytes.
    QString writeTemp(const QString &name, const QByteArray &bytes);
    QString saveImage(const QString &name, const QImage &image, const char *format = nullptr);

    std::unique_ptr<QWidget> window;
    QPointer<ProjectForm> form;
};

// Types text into widget, one key per character.
void typeText(QWidget *widget, const QString &text);

// A solid image with its top half red and its bottom half blue.
QImage twoTone(const QSize &size);
