/*
 * Runs a form on test doubles inside a temporary current directory. The form is built by the first
 * call that needs it, and clicks and image loading are such calls, so drives have to be added
 * before them. Files, drives and card images are written through one helper.
 */
#include "support/form_fixture.h"

#include <QFile>

namespace gpscard::testing {

void FormTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    previousCwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
}

void FormTest::TearDown() {
    // The form goes while the temporary directory is still current and the doubles it points to
    // still live.
    form.reset();
    QDir::setCurrent(previousCwd);
}

TForm1& FormTest::Form() {
    if (!form) {
        FormServices services{&dialogs, &errors, &ticks, &drives, &device};
        form = std::make_unique<TForm1>(services);
    }
    return *form;
}

QString FormTest::WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // An ASSERT would need a void function, so a failed open is reported and the path is returned
    // all the same.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QByteArray FormTest::ReadFile(const QString& path) const {
    QFile file(path);
    // A file that can't be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString FormTest::AddDrive(const QString& name, const QByteArray& bytes, bool select) {
    const QString path = WriteFile(name, bytes);
    drives.items.push_back(DriveItem{path, DriveKind::Removable, path});
    if (select) drives.initial = static_cast<int>(drives.items.size()) - 1;
    return path;
}

void FormTest::UserClick(TButton& button) {
    Form().RunUserEvent([&button] { button.Click(); });
}

void FormTest::LoadImage(const QString& path) {
    // The answer must be queued before the click, or the dialog counts as cancelled. This click
    // bypasses the event guard, so an error escapes to the test.
    dialogs.answers.push_back(path);
    Form().Button9.Click();
}

TForm1& FormTest::UseCard(const QByteArray& card, bool asImage) {
    if (asImage) {
        LoadImage(WriteFile("card.img", card));
        EXPECT_TRUE(Form().State.ImageMode);
    } else {
        AddDrive("card", card);
    }
    return Form();
}

QStringList ControlsCoveredBy(const TForm1& form, const QWidget* control) {
    QStringList covered;
    // Geometry is relative to the parent, so only siblings can be compared.
    for (const QWidget* other : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != control && other->geometry().intersects(control->geometry()))
            covered << QStringLiteral("%1 at %2,%3")
                           .arg(QLatin1String(other->metaObject()->className()))
                           .arg(other->x())
                           .arg(other->y());
    return covered;
}

QStringList FormTest::FilesMatching(const QString& pattern) const {
    QStringList names = QDir(QDir::currentPath()).entryList({pattern}, QDir::Files, QDir::Name);
    return names;
}

}  // namespace gpscard::testing
