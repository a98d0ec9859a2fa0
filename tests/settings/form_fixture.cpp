/*
 * Opens a project form over a plain window and drives it with mouse and key events, on top of a
 * temporary store. openForm has to come first, because the lookups of fields, buttons and dialogs
 * search the children of the current form. The form pointer turns null once the sheet is deleted,
 * which is what closed() waits for. Dialogs and alerts are polled for until they show.
 */
#include "form_fixture.h"

#include "alert.h"
#include "look_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

void FormTest::SetUp()
{
    useAppearance(Appearance::light);
    open();
    window = std::make_unique<QWidget>();
    window->resize(700, 600);
    window->show();
}

void FormTest::TearDown()
{
    // The pointer is null if the sheet has already closed, and deleting null does nothing.
    delete form;
    window.reset();
    useAppearance(Appearance::light);
}

QList<QUuid> FormTest::addProjects(const QStringList &names)
{
    QList<QUuid> ids;
    for (const QString &name : names)
        ids.append(store().addProject(name));
    return ids;
}

// Points into the committed library, so look it up again after a change. Null if no project has
// the id.
const Project *FormTest::project(QUuid id)
{
    return findByID(store().committed().projects, id);
}

ProjectForm *FormTest::openForm(std::optional<QUuid> projectID, const QString &suggested, ProjectForm::Select select)
{
    form = ProjectForm::present(&store(), projectID, suggested, std::move(select), window.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    // Focus and key handling depend on the active window, so the form is made active before a test
    // types.
    QApplication::setActiveWindow(form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
}

QLineEdit *FormTest::nameField() const
{
    return form->findChild<QLineEdit *>(QStringLiteral("name"));
}

QPushButton *FormTest::button(const QString &objectName) const
{
    return form->findChild<QPushButton *>(objectName);
}

QWidget *FormTest::part(const QString &objectName) const
{
    return form->findChild<QWidget *>(objectName);
}

QString FormTest::previewText() const
{
    return part(QStringLiteral("preview"))->property("text").toString();
}

void FormTest::typeName(const QString &text)
{
    QLineEdit *field = nameField();
    field->setFocus();
    field->selectAll();
    // Empty text would send no key and leave the old name, so Backspace deletes the selection
    // instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        typeText(field, text);
}

bool FormTest::closed()
{
    return QTest::qWaitFor([this] { return form.isNull(); }, 1000);
}

void typeText(QWidget *widget, const QString &text)
{
    // Goes by whole characters, not UTF-16 units, so a joined emoji arrives as one key event
    // carrying its full text.
    for (const QString &character : ProjectForm::characters(text)) {
        if (character.size() == 1 && character[0].unicode() < 0x7f)
            QTest::keyClick(widget, character[0].toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

QFileDialog *FormTest::logoDialog() const
{
    QFileDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        dialog = form->findChild<QFileDialog *>(QStringLiteral("logoDialog"));
        return dialog && dialog->isVisible();
    });
    // After a timeout this is what the last lookup found, so callers assert that it isn't null.
    return dialog;
}

Alert *FormTest::logoAlert() const
{
    Alert *alert = nullptr;
    (void)QTest::qWaitFor([&] {
        alert = form->findChild<Alert *>(QStringLiteral("logoAlert"));
        return alert && alert->isVisible();
    });
    return alert;
}

QString FormTest::writeTemp(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QString FormTest::saveImage(const QString &name, const QImage &image, const char *format)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
}

// The halves meet at height / 2: for 800 by 400, rows 0 to 199 are red and the rest blue.
QImage twoTone(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width(), size.height() / 2), Qt::red);
    return image;
}
