// The file dialogs keep no state in the user's configuration folder: they
// neither write Qt's QtProject.conf nor take anything from one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace gpscard {
namespace {

// The -1 stays when the probe did not start or did not finish in time, so a check for exit code 0
// also covers those cases.
struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
};

// Runs both dialogs in a process of their own: Qt takes the configuration
// folder from the environment once per process.
ProbeRun RunDialogs(const QString& configFolder, const QString& confirm,
                    const QString& locale = {}) {
    QProcess probe;
    // Starts from the test's own environment and replaces single entries, so the probe still finds
    // its libraries and whatever else it needs from there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    if (!locale.isEmpty()) {
        // LANGUAGE goes before LC_ALL and LANG when the language of texts is chosen, so a value
        // left over from the developer's session would override the locale under test.
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
    }
    // Lets the dialogs run on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    // Messages on standard error go to the test's own output; standard output is captured and
    // holds the lines to be parsed.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(GPSCARD_DIALOG_PROBE), {confirm});
    ProbeRun run;
    // After a minute the run counts as failed; leaving the function destroys the QProcess, which
    // kills a child that still runs.
    if (!probe.waitForFinished(60000)) return run;
    run.exitCode = probe.exitCode();
    run.lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Hidden entries count too, so a dot file left behind would show up.
QStringList FolderContents(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The chosen file lies in a folder of its own, apart from the configuration folder, which must
// start empty for the checks on its contents to mean anything.
class FileDialogSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid() && work.isValid());
        chosen = work.filePath(QStringLiteral("karte.img"));
        QFile file(chosen);
        // Opening for writing creates the file, empty; the destructor closes it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir config, work;
    QString chosen;
};

TEST_F(FileDialogSettingsTest, AnEmptyConfigurationFolderStaysEmpty) {
    const ProbeRun run = RunDialogs(config.path(), chosen);
    ASSERT_EQ(run.exitCode, 0);
    // Both dialogs ran: one confirmed, one cancelled.
    EXPECT_TRUE(run.lines.contains(QStringLiteral("opened: ") + chosen))
        << run.lines.join(u'|').toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("saved: -")))
        << run.lines.join(u'|').toStdString();
    EXPECT_EQ(FolderContents(config.path()), QStringList());
}

TEST_F(FileDialogSettingsTest, ASavedDialogStateIsNeitherTakenNorChanged) {
    // Each value here differs from what the dialogs show by themselves: a list view and a folder
    // elsewhere. Had the state been taken, the view lines below would change.
    const QByteArray saved =
        "[FileDialog]\n"
        "history=file:///gpscard-elsewhere\n"
        "lastVisited=file:///gpscard-elsewhere\n"
        "qtVersion=" QT_VERSION_STR
        "\n"
        "viewMode=List\n";
    const QString conf = QDir(config.path()).filePath(QStringLiteral("QtProject.conf"));
    {
        // The inner scope closes the file, so its contents are on disk before the probe starts.
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(saved), saved.size());
    }
    const ProbeRun run = RunDialogs(config.path(), chosen);
    ASSERT_EQ(run.exitCode, 0);
    // Qt's dialog opens in its detail view unless a saved state says otherwise.
    EXPECT_EQ(run.lines.filter(QStringLiteral("view: ")),
              QStringList(2, QStringLiteral("view: detail")));
    EXPECT_TRUE(run.lines.contains(QStringLiteral("opened: ") + chosen));
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a rewrite with the same meaning but another key order would
    // fail.
    EXPECT_EQ(file.readAll(), saved);
    EXPECT_EQ(FolderContents(config.path()), QStringList{QStringLiteral("QtProject.conf")});
}

// Qt's own texts in the dialogs follow the locale: German in a German
// session, from Qt's translation; Qt's English in any other.
TEST_F(FileDialogSettingsTest, QtsTextsInTheDialogsAreGermanInAGermanSession) {
    // The language decides, not the country: de_AT gives the same texts as de_DE. French gets
    // English as well, although Qt knows that language. The ampersand marks the shortcut letter of
    // a button or label.
    const struct {
        const char* locale;
        const char* open;
        const char* save;
    } cases[] = {
        {"de_DE.UTF-8", "&Öffnen|Abbrechen|Suchen in:|Datei&name:|Dateien des Typs:",
         "S&peichern|Abbrechen|Suchen in:|Datei&name:|Dateien des Typs:"},
        {"de_AT.UTF-8", "&Öffnen|Abbrechen|Suchen in:|Datei&name:|Dateien des Typs:",
         "S&peichern|Abbrechen|Suchen in:|Datei&name:|Dateien des Typs:"},
        {"C.UTF-8", "&Open|Cancel|Look in:|File &name:|Files of type:",
         "&Save|Cancel|Look in:|File &name:|Files of type:"},
        {"fr_FR.UTF-8", "&Open|Cancel|Look in:|File &name:|Files of type:",
         "&Save|Cancel|Look in:|File &name:|Files of type:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ProbeRun run = RunDialogs(config.path(), chosen, QString::fromLatin1(c.locale));
        ASSERT_EQ(run.exitCode, 0);
        // filter keeps the order of the lines, so the open dialog's texts must be printed before
        // the save dialog's.
        EXPECT_EQ(run.lines.filter(QStringLiteral("texts: ")),
                  (QStringList{QStringLiteral("texts: ") + QString::fromUtf8(c.open),
                               QStringLiteral("texts: ") + QString::fromUtf8(c.save)}));
    }
}

}  // namespace
}  // namespace gpscard
