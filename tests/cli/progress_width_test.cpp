// The progress line on a terminal: kept narrower than the terminal, so that
// each "\r" rewrites the one line, at any width and after a resize.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <vector>

#include "cli/cli_process_tools.h"
#include "cli/cli_runner.h"
#include "cli/progress_line.h"

namespace gpscard::testing {
namespace {

// A pseudo-terminal of a given width, owning both ends. If openpty fails, both stay -1, and master
// tells whether it opened.
struct Terminal {
    int master = -1;
    int slave = -1;
    explicit Terminal(int columns) {
        struct winsize size {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        // The bytes as written, without "\n" turned into "\r\n".
        struct termios raw {};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ~Terminal() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    void Resize(int columns) const {
        struct winsize size {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        ::ioctl(master, TIOCSWINSZ, &size);
    }
    // What is waiting on the master side.
    QByteArray Drain() const {
        QByteArray bytes;
        char buffer[4096];
        // The slave stays open, so a blocking read would wait once the buffer is empty; without
        // blocking it fails and ends the loop. The old flags go back afterwards.
        const int flags = ::fcntl(master, F_GETFL);
        ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
        ::fcntl(master, F_SETFL, flags);
        return bytes;
    }
};

// The lines drawn: the text between one "\r" and the next, the erase to the
// end of the line taken off.
QList<QByteArray> Drawn(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (QByteArray piece : bytes.split('\r')) {
        piece.replace("\x1b[K", "");
        if (!piece.isEmpty()) lines.append(piece);
    }
    return lines;
}

// A form fits when it is shorter than the width, not equal to it: the first has 17 characters and
// is drawn at 18, the second has 10 and needs 11. At 6 neither fits, so the last is cut to 5.
// Width 0 sets no limit.
TEST(FittingLine, TakesTheFirstFormThatFitsElseCutsTheLast) {
    const QStringList forms{QStringLiteral("a long form of it"), QStringLiteral("short form")};
    struct Case {
        int width;
        QString drawn;
    } const cases[] = {
        {0, QStringLiteral("a long form of it")},  {200, QStringLiteral("a long form of it")},
        {18, QStringLiteral("a long form of it")}, {17, QStringLiteral("short form")},
        {11, QStringLiteral("short form")},        {6, QStringLiteral("short")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::FittingLine(forms, c.width), c.drawn) << "width " << c.width;
}

TEST(ProgressLineOnATerminal, FollowsTheWidthAfterAResize) {
    Terminal terminal(80);
    ASSERT_GE(terminal.master, 0);
    // A duplicate, as fclose closes the descriptor it is given while the Terminal closes its own
    // slave.
    std::FILE* stream = ::fdopen(::dup(terminal.slave), "w");
    ASSERT_NE(stream, nullptr);
    {
        // The block ends both objects before fclose takes away the stream they were set up with.
        cli::Messages messages(stream);
        cli::ProgressLine line(messages, true, terminal.slave);
        // Longer than either width, so the line is cut to one column less: 79 of 80, then 39 of
        // 40.
        const QString wide(150, u'x');
        line.Show(wide, true);
        QList<QByteArray> drawn = Drawn(terminal.Drain());
        ASSERT_EQ(drawn.size(), 1);
        EXPECT_EQ(drawn[0].size(), 79);

        terminal.Resize(40);
        // The pty is not this process's controlling terminal, so its resize sends no signal here.
        // raise returns after a handler has run, so the next Show can already know of the new
        // width.
        std::raise(SIGWINCH);
        line.Show(wide, true);
        drawn = Drawn(terminal.Drain());
        ASSERT_EQ(drawn.size(), 1);
        EXPECT_EQ(drawn[0].size(), 39);
    }
    std::fclose(stream);
}

// Runs gpscard-cli with its stderr on a terminal of `columns`; what the
// terminal got.
QByteArray RunOnTerminal(int columns, const QProcessEnvironment& env, const QStringList& args,
                         const QString& folder, int& status) {
    Terminal terminal(columns);
    // The pointers in argv and envp reach into words and settings, so each vector is filled before
    // its pointers are taken. All of it is made before the fork, to leave the child little more
    // than system calls.
    std::vector<QByteArray> words{CliProgram().toLocal8Bit()};
    for (const QString& arg : args) words.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> settings;
    for (const QString& setting : env.toStringList()) settings.push_back(setting.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    const QByteArray where = folder.toLocal8Bit();

    const pid_t child = ::fork();
    // setsid leaves the child without a controlling terminal, which TIOCSCTTY needs to make the
    // slave its own. Stdin and stdout go to /dev/null, so the terminal receives stderr alone.
    if (child == 0) {
        ::setsid();
        ::ioctl(terminal.slave, TIOCSCTTY, 0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(terminal.slave, 2);
        // _exit ends the child without running the test program's exit handlers or flushing its
        // buffers a second time. 126 marks a failed chdir, 127 a failed execve.
        if (::chdir(where.constData()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(terminal.slave);
    // With the slave still open in the parent, the read below would not end when the child does.
    // The -1 keeps the destructor from closing that number again.
    terminal.slave = -1;
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    // The master side reads EIO once the child and its descriptors are gone.
    while ((n = ::read(terminal.master, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    // Waited for after the reading, since a child with more to write than the terminal buffers
    // would block and not exit.
    int raw = 0;
    ::waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return bytes;
}

TEST(ProgressLineOnATerminal, RescueLineIsOneLineAtEachWidth) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString card = folder.filePath(QStringLiteral("card.img"));
    ASSERT_FALSE(WriteThreePictureCard(card, 400).isEmpty());
    const QProcessEnvironment env = FailingReadEnvironment(
        card, QStringLiteral("150-160,600-610"), folder.filePath(QStringLiteral("reads.log")));

    for (const int columns : {40, 80, 200}) {
        SCOPED_TRACE(columns);
        const QString map = QStringLiteral("rescue%1.map").arg(columns);
        const QString image = QStringLiteral("rescue%1.img").arg(columns);
        int status = -1;
        const QByteArray bytes = RunOnTerminal(columns, env,
                                               {QStringLiteral("image"), QStringLiteral("--map"),
                                                map, QStringLiteral("-o"), image, card},
                                               folder.path(), status);
        EXPECT_EQ(status, 3) << bytes.constData();
        // The lines drawn come before the first line end: the messages after.
        const qsizetype end = bytes.indexOf('\n');
        const QList<QByteArray> drawn = Drawn(end < 0 ? bytes : bytes.left(end));
        // Two pieces at least, a drawn line and the message, which also keeps the size() - 2 below
        // in range.
        ASSERT_GE(drawn.size(), 2) << bytes.constData();
        // The last piece before the first line end is the first message.
        for (qsizetype i = 0; i + 1 < drawn.size(); ++i) {
            EXPECT_LT(drawn[i].size(), columns) << drawn[i].constData();
            EXPECT_FALSE(drawn[i].contains('\n'));
        }
        const QByteArray last = drawn[drawn.size() - 2];
        // At 40 columns the length alone is checked, as a shorter form may leave figures out; 80
        // must show these, and 200 the non-tried part as well.
        if (columns >= 80) {
            for (const char* figure : {"rescued ", "bad ", "/s", " left", "finished"})
                EXPECT_TRUE(last.contains(figure)) << figure << " in " << last.constData();
        }
        if (columns == 200) {
            EXPECT_TRUE(last.contains("non-tried")) << last.constData();
        }
    }
}

}  // namespace
}  // namespace gpscard::testing
