// "Bilder lesen" and "Image erstellen": the loops over sectors.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "bench_form.h"
#include "card/card_layout.h"
#include "cases.h"
#include "floors.h"
#include "tools/image_creation.h"

namespace gpscard::bench {

CaseFolder::CaseFolder(const BenchConfig& config, const QString& name)
    : path_(QDir(config.workDir).absoluteFilePath(name)), previous_(QDir::currentPath()) {
    QDir(path_).removeRecursively();
    if (!QDir().mkpath(path_) || !QDir::setCurrent(path_))
        throw BenchError(QStringLiteral("cannot make ") + path_);
}

CaseFolder::~CaseFolder() {
    QDir::setCurrent(previous_);
    QDir(path_).removeRecursively();
}

void CaseFolder::Enter() const {
    if (!QDir::setCurrent(path_)) throw BenchError(QStringLiteral("cannot enter ") + path_);
}

QString CaseFolder::Path(const QString& file) const { return QDir(path_).absoluteFilePath(file); }

QStringList CaseFolder::Files(const QString& pattern) const {
    return QDir(path_).entryList({pattern}, QDir::Files, QDir::Name);
}

void CaseFolder::Remove(const QString& pattern) const {
    for (const QString& file : Files(pattern)) QFile::remove(Path(file));
}

namespace {

void ExpectSize(const QString& path, int64_t size) {
    const int64_t actual = QFileInfo(path).size();
    if (actual != size)
        throw BenchError(
            QStringLiteral("%1 holds %2 bytes, not %3").arg(path).arg(actual).arg(size));
}

int64_t UsedBytesOfCard(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + path);
    const QByteArray head = file.read(2 * kSectorSize);
    if (head.size() != 2 * kSectorSize) throw BenchError(QStringLiteral("short card ") + path);
    return DecodeMasterToc(reinterpret_cast<const uint8_t*>(head.constData()) + kSectorSize)
        .UsedBytes;
}

}  // namespace

std::vector<ResultLine> PictureExtractionCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("pictures"));
    const QString card = config.inputs.PicturesCard();
    BenchForm bench;
    TForm1& form = bench.form();
    bench.LoadImage(card);
    bench.Event([&] { form.CheckBox1.SetChecked(true); });

    const QString copy = folder.Path(QStringLiteral("floor.bin"));
    const Step floor{[&] { QFile::remove(copy); }, [&] { CopyFileThroughMemory(card, copy); },
                     [&] {
                         ExpectSize(copy, QFileInfo(card).size());
                         QFile::remove(copy);
                     }};
    const Step ours{
        [&] { folder.Remove(QStringLiteral("*.jpg")); }, [&] { bench.Click(form.Button4); },
        [&] {
            const QStringList files = folder.Files(QStringLiteral("*.jpg"));
            if (files.size() != kPictureCount)
                throw BenchError(QStringLiteral("%1 pictures written").arg(files.size()));
            ExpectSize(folder.Path(files.front()), kPictureBytes);
            ExpectSize(folder.Path(files.back()), kPictureBytes);
            folder.Remove(QStringLiteral("*.jpg"));
        }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return {RatioLine(QStringLiteral("Bilder lesen, 1024 pictures, 256 MiB"), medians, 2.0)};
}

std::vector<ResultLine> ImageCreationCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("creation"));
    const QString card = config.inputs.PicturesCard();
    const QString device = config.device.isEmpty() ? card : config.device;
    // The copy ends at the last entry's last byte, which the card's
    // Master-TOC gives as its used bytes.
    const int64_t size = UsedBytesOfCard(card);
    const int64_t lastSector = (size + kSectorSize - 1) / kSectorSize;
    const int lastBytes = static_cast<int>(size - (lastSector - 1) * kSectorSize);

    BenchForm bench(device);
    TForm1& form = bench.form();
    const QString copy = folder.Path(QStringLiteral("floor.img"));
    const QString image = folder.Path(QStringLiteral("copy.img"));
    const Step floor{[&] { QFile::remove(copy); },
                     [&] { CopyDeviceSectors(device, lastSector, lastBytes, copy); },
                     [&] {
                         ExpectSize(copy, size);
                         QFile::remove(copy);
                     }};
    const Step ours{[&] {
                        QFile::remove(image);
                        bench.dialogs.answers = {folder.Path(QStringLiteral("copy"))};
                    },
                    [&] { bench.Click(form.Button8); },
                    [&] {
                        if (form.StatusBar1.SimpleText() != kImageSucceededText)
                            throw BenchError(form.StatusBar1.SimpleText());
                        ExpectSize(image, size);
                        QFile::remove(image);
                    }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    const QString from =
        config.device.isEmpty() ? QStringLiteral("file") : QStringLiteral("device");
    return {
        RatioLine(QStringLiteral("Image erstellen, 256 MiB from a %1").arg(from), medians, 1.5)};
}

}  // namespace gpscard::bench
