// Handing a page to the desktop's browser through xdg-open: true when it
// started the browser (or is still at it after two seconds), else false
// with the reason xdg-open's exit status and its last words give.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/widgets/services.h"

namespace gpscard::testing {
namespace {

// Runs OpenFile with PATH holding only `bin` and the shell's own tools.
bool OpenWith(const QString& bin, QString& why) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    QtFileDialogs dialogs;
    const bool opened = dialogs.OpenFile(QStringLiteral("/tmp/karte/index.html"), why);
    qputenv("PATH", path);
    return opened;
}

bool FakeXdgOpen(const QString& bin, const QByteArray& script) {
    QFile file(QDir(bin).filePath(QStringLiteral("xdg-open")));
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script) > 0 &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(OpenInBrowserTest, SaysWhyTheBrowserDidNotStart) {
    const struct {
        const char* what;
        QByteArray script;  // empty: no xdg-open at all
        bool opened;
        QString why;
    } cases[] = {
        {"a browser that starts", "exit 0\n", true, {}},
        {"a browser still starting", "sleep 5\n", true, {}},
        {"chromium refusing to start", "echo 'xdg-open: no method available' >&2\nexit 4\n", false,
         QStringLiteral("der Browser ließ sich nicht starten (xdg-open: no method available)")},
        {"no program for pages", "exit 3\n", false,
         QStringLiteral("kein Programm für diese Datei gefunden")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir bin;
        ASSERT_TRUE(FakeXdgOpen(bin.path(), c.script));
        QString why;
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(OpenWith(bin.path(), why), c.opened);
        EXPECT_EQ(why, c.why);
        // A browser that runs on is not waited for.
        EXPECT_LT(took.elapsed(), 4500);
    }
}

// A PATH of the shell's tools alone, as on a machine without xdg-utils.
TEST(OpenInBrowserTest, WithoutXdgOpenNamesItsPackage) {
    QTemporaryDir bin;
    for (const char* tool : {"mktemp", "sleep", "cat", "rm"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        ASSERT_FALSE(found.isEmpty()) << tool;
        ASSERT_TRUE(QFile::link(found, QDir(bin.path()).filePath(QString::fromLatin1(tool))));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    QtFileDialogs dialogs;
    QString why;
    const bool opened = dialogs.OpenFile(QStringLiteral("/tmp/karte/index.html"), why);
    qputenv("PATH", path);
    EXPECT_FALSE(opened);
    EXPECT_EQ(why, QStringLiteral("xdg-open fehlt (Paket xdg-utils)"));
}

}  // namespace
}  // namespace gpscard::testing
