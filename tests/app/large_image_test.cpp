// An image far larger than the memory the program may take loads and lists:
// it is read in place. The test runs itself again in a child process under
// an address-space limit.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "card_tools/tool_cards.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

// The braces make the 32 a 64-bit value before the shift; as a plain int, 32 << 30 would overflow.
// The result is 34359738368 bytes, 32 times the address space allowed below.
constexpr qint64 kImageBytes = qint64{32} << 30;
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;
constexpr char kImageVariable[] = "GPSCARD_LARGE_IMAGE";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class LargeImageTest : public FormTest {};

// The test has two roles, told apart by the environment variable: unset, it is the parent that
// makes the image and starts the child; set, it holds the path that the child loads.
TEST_F(LargeImageTest, ASparseImageOf32GiBLoadsAndListsWithin1GiBOfAddressSpace) {
    const QString childImage = qEnvironmentVariable(kImageVariable);
    if (!childImage.isEmpty()) {
        // The child: the form under the limit.
        TForm1& f = Form();
        LoadImage(childImage);
        ASSERT_TRUE(f.State.ImageMode);
        EXPECT_EQ(f.State.Image->ByteCount(), kImageBytes);
        UserClick(f.Button6);
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join(" | ").toStdString();
        EXPECT_TRUE(f.Memo1.Lines().contains(NumberedReport(3).first()));
        EXPECT_EQ(FilesMatching("TOC_*.txt").size(), 1);
        return;
    }
    if (kSanitized) GTEST_SKIP() << "the sanitizer reserves far more address space than the limit";

    const QString image = WriteFile("gross.img", ListedCard(3).Build());
    // Growing the file keeps the card at its front, so the child still finds the three listed
    // entries.
    ASSERT_TRUE(QFile::resize(image, kImageBytes));  // sparse: nothing is written

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=LargeImageTest.*")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this variable the child would take the parent's branch and start a child of its own.
    env.insert(QString::fromLatin1(kImageVariable), image);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The modifier runs in the forked child before the program starts, so the limit binds the
    // child and leaves the parent alone.
    child.setChildProcessModifier([] {
        const rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the filter matches no test or the test is skipped, so the
    // output has to name one passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

}  // namespace
}  // namespace gpscard::testing
