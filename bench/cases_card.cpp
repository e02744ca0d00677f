// "Bilder lesen" and "Image erstellen": the loops over sectors.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "bench_form.h"
#include "card/card_layout.h"
#include "card_tools/image_creation.h"
#include "cases.h"
#include "io_floors.h"

namespace gpscard::bench {

// Clears what an interrupted run may have left under the same name. `previous_` is read before the
// directory changes. When this throws, the destructor does not run, but the current directory is
// still the old one, since changing it is the last step.
CaseFolder::CaseFolder(const BenchConfig& config, const QString& name)
    : path_(QDir(config.workDir).absoluteFilePath(name)), previous_(QDir::currentPath()) {
    QDir(path_).removeRecursively();
    if (!QDir().mkpath(path_) || !QDir::setCurrent(path_))
        throw BenchError(QStringLiteral("cannot make ") + path_);
}

CaseFolder::~CaseFolder() {
    // Leaves the folder before deleting it, so that the process does not stay in a directory that
    // is gone. Of two folders alive at once, each goes back to what was current when it was made.
    QDir::setCurrent(previous_);
    QDir(path_).removeRecursively();
}

void CaseFolder::Enter() const {
    if (!QDir::setCurrent(path_)) throw BenchError(QStringLiteral("cannot enter ") + path_);
}

QString CaseFolder::Path(const QString& file) const { return QDir(path_).absoluteFilePath(file); }

// Sorted by name, because ExpectPictures compares the i-th file with the i-th picture. File names
// therefore have to sort in the order of the card's entries.
QStringList CaseFolder::Files(const QString& pattern) const {
    return QDir(path_).entryList({pattern}, QDir::Files, QDir::Name);
}

void CaseFolder::Remove(const QString& pattern) const {
    for (const QString& file : Files(pattern)) QFile::remove(Path(file));
}

namespace {

// The Master-TOC is the second sector. Both sectors are read in one go, so a file that ends inside
// either of them is refused before anything is decoded.
int64_t UsedBytesOfCard(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BenchError(QStringLiteral("cannot read ") + path);
    const QByteArray head = file.read(2 * kSectorSize);
    if (head.size() != 2 * kSectorSize) throw BenchError(QStringLiteral("short card ") + path);
    return DecodeMasterToc(reinterpret_cast<const uint8_t*>(head.constData()) + kSectorSize)
        .UsedBytes;
}

}  // namespace

void ExpectPictures(const CaseFolder& folder, const QString& pattern, const QByteArray& image,
                    const std::vector<PictureRange>& pictures) {
    // The count is compared first, which keeps `files[i]` in range in the loop and also catches
    // pictures that are missing or left over.
    const QStringList files = folder.Files(pattern);
    if (files.size() != static_cast<qsizetype>(pictures.size()))
        throw BenchError(QStringLiteral("%1 files %2, not %3")
                             .arg(files.size())
                             .arg(pattern)
                             .arg(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        // fromRawData does not copy, so `expected` is only a view into `image`. The image must
        // stay alive and unchanged during the comparison, and each range has to lie inside it.
        const QByteArray expected = QByteArray::fromRawData(
            image.constData() + pictures[i].offset, static_cast<qsizetype>(pictures[i].bytes));
        if (ReadWholeFile(folder.Path(files[static_cast<qsizetype>(i)])) != expected)
            throw BenchError(files[static_cast<qsizetype>(i)] + QStringLiteral(" differs"));
    }
}

namespace {

// Measures one source, the drive or the image loaded beforehand, and gives two lines for it, one
// against each floor.
std::vector<ResultLine> MeasurePictureExtraction(const BenchConfig& config, bool fromDevice) {
    const QString card = config.inputs.PicturesCard();
    // The expected bytes are taken from the card file even when --device is given, so the device
    // has to hold the same content as that file.
    const QString device = config.device.isEmpty() ? card : config.device;
    CaseFolder folder(config,
                      fromDevice ? QStringLiteral("pictures_device") : QStringLiteral("pictures"));
    const QByteArray image = ReadWholeFileFromDisk(card);
    const std::vector<PictureRange> pictures = PictureRanges(image);
    if (pictures.size() != static_cast<size_t>(kPictureCount))
        throw BenchError(QStringLiteral("the card holds %1 pictures").arg(pictures.size()));
    // Built after the folder, since the form writes into the current directory. Being destroyed in
    // reverse order, the form is gone before its folder is removed.
    BenchForm bench(device);
    TForm1& form = bench.form();
    if (!fromDevice) bench.LoadImage(card);
    bench.Event([&] { form.CheckBox1.SetChecked(true); });

    // The two patterns share no names, so each side can clear and count its own files without
    // touching the other's.
    const QString floorFiles = QStringLiteral("floor_*.jpg");
    const QString ourFiles = QStringLiteral("P*.jpg");
    const QString here = folder.Path(QStringLiteral("."));
    // Comparing and deleting belong to the check, not to the run. The files go only after they
    // matched; a mismatch throws and leaves the rest to the CaseFolder.
    const auto expectFloor = [&] {
        ExpectPictures(folder, floorFiles, image, pictures);
        folder.Remove(floorFiles);
    };
    // The first floor names its files as the program must: each made
    // without a name and linked when complete, so that no reader ever sees
    // half a picture. Beside it, plain files under their names. From the
    // loaded image both skip reading the card: theirs is in memory before
    // the timing starts.
    const Step unnamed{[&] { folder.Remove(floorFiles); },
                       [&] {
                           if (fromDevice)
                               CopyPicturesFromDevice(device, pictures, here, FloorFiles::Unnamed);
                           else
                               WriteUnnamedPicturesFromMemory(image, pictures, here);
                       },
                       expectFloor};
    const Step plain{[&] { folder.Remove(floorFiles); },
                     [&] {
                         if (fromDevice)
                             CopyPicturesFromDevice(device, pictures, here, FloorFiles::Plain);
                         else
                             WritePicturesFromMemory(image, pictures, here);
                     },
                     expectFloor};
    const Step ours{[&] { folder.Remove(ourFiles); }, [&] { bench.Click(form.Button4); },
                    [&] {
                        ExpectPictures(folder, ourFiles, image, pictures);
                        folder.Remove(ourFiles);
                    }};
    const QString source = !fromDevice               ? QStringLiteral("loaded image")
                           : config.device.isEmpty() ? QStringLiteral("file as drive")
                                                     : QStringLiteral("from a device");
    const QString name = QStringLiteral("Bilder lesen, 256 MiB, ") + source;
    // The results follow the order of the list: 0 is unnamed, 1 is plain, 2 is ours. The same runs
    // of ours serve both lines, with limits of 1.15 against the unnamed files and 1.3 against the
    // plain ones.
    const std::vector<double> ms = MeasureInTurns(config.repeats, {&unnamed, &plain, &ours});
    return {RatioLine(name, {ms[0], ms[2]}, 1.15),
            RatioLine(name + QStringLiteral(", vs plain files"), {ms[1], ms[2]}, 1.3)};
}

}  // namespace

std::vector<ResultLine> PictureExtractionCase(const BenchConfig& config) {
    std::vector<ResultLine> lines = MeasurePictureExtraction(config, false);
    // The folder and form of the first measurement are gone by now, so the two sources do not hold
    // their images in memory together. A throw here also loses the lines already collected, as Run
    // then gets no result.
    for (ResultLine& line : MeasurePictureExtraction(config, true)) lines.push_back(line);
    return lines;
}

std::vector<ResultLine> ImageCreationCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("creation"));
    const QString card = config.inputs.PicturesCard();
    const QString device = config.device.isEmpty() ? card : config.device;
    // The copy ends at the last entry's last byte, which the card's
    // Master-TOC gives as its used bytes.
    const int64_t size = UsedBytesOfCard(card);

    // left() returns the whole array when it is shorter than `size`, so the next line finds a card
    // file that ends before its used bytes.
    const QByteArray used = ReadWholeFile(card).left(size);
    if (used.size() != size) throw BenchError(QStringLiteral("short card ") + card);
    // Each check reads back its own copy and removes it, so that neither
    // run starts with the other's dirty pages still being written back.
    const auto expectCopy = [&](const QString& path) {
        if (ReadWholeFile(path) != used)
            throw BenchError(path + QStringLiteral(" differs from the card"));
        QFile::remove(path);
    };

    BenchForm bench(device);
    TForm1& form = bench.form();
    const QString copy = folder.Path(QStringLiteral("floor.img"));
    const QString image = folder.Path(QStringLiteral("copy.img"));
    const Step floor{[&] { QFile::remove(copy); }, [&] { CopyDeviceInBlocks(device, size, copy); },
                     [&] { expectCopy(copy); }};
    // Assigning the queue, not appending to it, drops any answer left from an earlier turn. The
    // dialog answers "copy" while the check opens "copy.img", so the suffix has to be added on the
    // way.
    const Step ours{[&] {
                        QFile::remove(image);
                        bench.dialogs.answers = {folder.Path(QStringLiteral("copy"))};
                    },
                    [&] { bench.Click(form.Button8); },
                    [&] {
                        // The status text is looked at before the file, so a failed copy is
                        // reported in the form's own words and not as a missing or different file.
                        if (form.StatusBar1.SimpleText() != kImageSucceededText)
                            throw BenchError(form.StatusBar1.SimpleText());
                        expectCopy(image);
                    }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    const QString from =
        config.device.isEmpty() ? QStringLiteral("file") : QStringLiteral("device");
    return {
        RatioLine(QStringLiteral("Image erstellen, 256 MiB, %1, vs dd").arg(from), medians, 1.3)};
}

}  // namespace gpscard::bench
