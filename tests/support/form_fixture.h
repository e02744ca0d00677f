#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/Unit1.h"
#include "support/fake_services.h"

namespace gpscard::testing {

// The window's other controls, shown or hidden, that `control` covers in
// part, each as "ClassName at x,y".
QStringList ControlsCoveredBy(const TForm1& form, const QWidget* control);

// A TForm1 with test doubles, run in a fresh temporary current directory.
// Drive items are regular files: a drive item may name any path.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the form; call after setting up drives.items / drives.initial.
    TForm1& Form();
    // Writes bytes to a file in the temporary directory and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes);
    QByteArray ReadFile(const QString& path) const;
    // Adds a drive item (a regular file holding `bytes`) and returns its path.
    QString AddDrive(const QString& name, const QByteArray& bytes, bool select = true);
    // A click as the user makes it: through the form's event guard, so an
    // error lands in `errors` instead of escaping.
    void UserClick(TButton& button);
    // Loads a card image through "Image laden" with the dialog answering `path`.
    void LoadImage(const QString& path);
    // The card as a loaded image file (`asImage`) or as the selected drive,
    // for tests that run a command on both.
    TForm1& UseCard(const QByteArray& card, bool asImage);
    // The file names in the current directory matching a pattern, sorted.
    QStringList FilesMatching(const QString& pattern) const;

    QTemporaryDir dir;
    QString previousCwd;
    FakeDialogs dialogs;
    RecordingErrorBox errors;
    FakeTicks ticks;
    FakeDriveLister drives;
    CountingDeviceReader device;
    std::unique_ptr<TForm1> form;
};

}  // namespace gpscard::testing
