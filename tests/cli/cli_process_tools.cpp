/*
 * Helps tests run the command-line program as a child process, on files they write and with chosen
 * system calls made to fail. The environment builders start from CliEnvironment(), preload a
 * library and pass it its settings in GPSCARD_ variables, so they affect only a process started
 * with the result. The file helpers report failure through their return value.
 */
#include "cli/cli_process_tools.h"

#include <QFile>

#include "cli/cli_runner.h"
#include "fixtures/card_image_builder.h"

namespace gpscard::testing {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An empty file and one that can't be opened give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString WriteThreePictureCard(const QString& path, int32_t sectors) {
    CardImageBuilder builder;
    for (int i = 0; i < 3; ++i) {
        // The pictures lie back to back: with `sectors` 4 they take 100-103, 104-107 and 108-111.
        const int32_t start = 100 + i * sectors;
        builder.Add(fixtures::NamedEntry("BILDER", "P" + QByteArray::number(i + 1))
                        .Sectors(start, start + sectors - 1, 513));
    }
    QFile file(path);
    // The size ends just after the last picture, 112 sectors for `sectors` 4, and the added range
    // reads as zeros.
    if (!file.open(QIODevice::WriteOnly) || file.write(builder.Build()) <= 0 ||
        !file.resize((100 + 3 * int64_t{sectors}) * 512))
        return {};
    return path;
}

void StartExtractUntilTheFirstPicture(QProcess& process, const QString& folder,
                                      const QString& source, QByteArray& err) {
    // Replaces any environment the caller had set on `process`.
    process.setProcessEnvironment(CliEnvironment());
    process.setWorkingDirectory(folder);
    process.start(CliProgram(), {QStringLiteral("--progress"), QStringLiteral("extract"),
                                 QStringLiteral("-C"), QStringLiteral("out"), source});
    if (!process.waitForStarted()) return;
    // waitForReadyRead watches only the current read channel, which is stdout by default.
    process.setReadChannel(QProcess::StandardError);
    // Text gathers in `err`, so a marker split between two reads is still found. The 60 seconds
    // apply to each wait; a timeout or an exit also ends the loop, without the marker.
    while (!err.contains("extract: 1 of 3") && process.waitForReadyRead(60000))
        err += process.readAllStandardError();
}

namespace {

QProcessEnvironment PreloadEnvironment(const QString& library) {
    QProcessEnvironment env = CliEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    // A sanitized program would refuse a library preloaded before its runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
    return env;
}

}  // namespace

QProcessEnvironment FailingReadEnvironment(const QString& file, int sector) {
    QProcessEnvironment env = PreloadEnvironment(QStringLiteral(GPSCARD_FAILING_PREAD));
    env.insert(QStringLiteral("GPSCARD_FAILING_FILE"), file);
    env.insert(QStringLiteral("GPSCARD_FAILING_SECTOR"), QString::number(sector));
    return env;
}

QProcessEnvironment FailingReadEnvironment(const QString& file, const QString& sectors,
                                           const QString& log) {
    // The 0 is only a placeholder, replaced by the list on the next line.
    QProcessEnvironment env = FailingReadEnvironment(file, 0);
    env.insert(QStringLiteral("GPSCARD_FAILING_SECTOR"), sectors);
    env.insert(QStringLiteral("GPSCARD_FAILED_READS"), log);
    return env;
}

QProcessEnvironment RefusedDescriptorLinkEnvironment(const QString& log) {
    QProcessEnvironment env = PreloadEnvironment(QStringLiteral(GPSCARD_LINK_REFUSAL));
    env.insert(QStringLiteral("GPSCARD_LINK_REFUSALS"), log);
    return env;
}

}  // namespace gpscard::testing
