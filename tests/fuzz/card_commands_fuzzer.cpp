// Runs every command of the window over an arbitrary card, as a user would
// click through them: Master-TOC, one TOC entry, the TOC listing, picture
// extraction without and with picture output, the picture browser, the GPS
// export with its plot, point picking; from a drive also the drive search and
// image creation. The output names hold old files, or links and FIFOs, to be
// replaced. Errors the program reports in its error box are expected; a
// crash, a sanitizer report, a leak, an escaping exception, a file outside
// the working folder, a changed card, a file written through a link or a
// temporary file left behind is a finding.

#include <sys/stat.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/Unit1.h"
#include "card_fuzz_input.h"
#include "platform/core/drive_list.h"
#include "platform/core/raw_device.h"
#include "platform/core/tick_count.h"
#include "platform/widgets/services.h"

namespace {

using gpscard::fuzz::CardFuzzFlag;
using gpscard::fuzz::CardFuzzInput;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "card_commands_fuzzer: %s\n", what);
    std::abort();
}

// One fixed reading: file names stay the same from run to run.
class FixedTicks : public gpscard::TickSource {
public:
    uint32_t GetTickCount() override { return 4711; }
};

class SilentErrorBox : public gpscard::ErrorBox {
public:
    void Show(QWidget*, const QString&) override {}
};

// Every dialog is confirmed with the same path.
class FixedDialogs : public gpscard::FileDialogs {
public:
    QString answer;
    std::optional<QString> GetOpenFileName(QWidget*, const QString&, const QString&) override {
        return answer;
    }
    std::optional<QString> GetSaveFileName(QWidget*, const QString&, const QString&) override {
        return answer;
    }
    std::optional<QString> GetExistingDirectory(QWidget*, const QString&) override {
        return answer;
    }
    bool OpenFile(const QString&, QString&) override { return true; }
};

class OneDrive : public gpscard::DriveLister {
public:
    QString path;
    std::vector<gpscard::DriveItem> List() override {
        return {gpscard::DriveItem{path, gpscard::DriveKind::Removable, path}};
    }
    int InitialIndex(const std::vector<gpscard::DriveItem>&) override { return 0; }
};

struct Harness {
    QTemporaryDir root;
    QString work;  // emptied before every input
};

Harness* harness = nullptr;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names the commands write under with the fixed tick count and name text.
const char* const kOutputNames[] = {"TOC_4711.txt", "GPS_Inhalt4711.txt", "GPS_Inhalt4711.gpx",
                                    "Scroll.jpg", "kopie.img"};
const QByteArray kTargetBytes = QByteArrayLiteral("the target of the links");

// Old files under every output name, or by turns a link to the target and a
// FIFO, which must be replaced and never written through or opened.
void PlantOutputs(const CardFuzzInput& input, const QString& target) {
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(kTargetBytes) != kTargetBytes.size())
        Broken("cannot write the link target");
    file.close();
    bool link = true;
    for (const char* name : kOutputNames) {
        bool planted = false;
        if (!(input.flags & CardFuzzFlag::kPlanted)) {
            QFile old(QString::fromLatin1(name));
            planted = old.open(QIODevice::WriteOnly) && old.write("old bytes", 9) == 9;
        } else if (link) {
            planted = QFile::link(target, QString::fromLatin1(name));
        } else {
            planted = ::mkfifo(name, 0666) == 0;
        }
        if (!planted) Broken("cannot plant under an output name");
        link = !link;
    }
}

void Prepare(const CardFuzzInput& input, gpscard::TForm1& form, FixedDialogs& dialogs,
             const QString& card) {
    const auto user = [&form](const std::function<void()>& action) { form.RunUserEvent(action); };
    user([&] {
        form.CheckBox1.SetChecked(input.flags & CardFuzzFlag::kAllElements);
        form.CheckBox2.SetChecked(!(input.flags & CardFuzzFlag::kSlowReading));
        form.CheckBox4.SetChecked(!(input.flags & CardFuzzFlag::kUniversalTime));
        form.CheckBox5.SetChecked(input.flags & CardFuzzFlag::kSummerTime);
        form.CheckBox6.SetChecked(input.flags & CardFuzzFlag::kFlip);
        form.CheckBox7.SetChecked(input.flags & CardFuzzFlag::kMirror);
        form.Edit4.SetText(QString::number(input.entry));
        form.Edit6.SetText(QString::number(input.from));
        form.Edit7.SetText(QString::number(input.to));
    });
    if (!(input.flags & CardFuzzFlag::kFromDrive)) {
        dialogs.answer = card;
        user([&] { form.Button9.Click(); });
        if (!form.State.ImageMode) Broken("the card did not load as an image");
    }
}

void RunCommands(const CardFuzzInput& input, gpscard::TForm1& form, FixedDialogs& dialogs) {
    const auto user = [&form](const std::function<void()>& action) { form.RunUserEvent(action); };
    user([&] { form.Button2.Click(); });
    user([&] { form.Button3.Click(); });
    user([&] { form.Button6.Click(); });
    user([&] { form.Button4.Click(); });
    user([&] { form.CheckBox3.SetChecked(true); });
    user([&] { form.TrackBar1.SetPosition(input.to); });
    user([&] { form.Button7.Click(); });
    const int width = std::max(1, form.Image2.Width());
    const int height = std::max(1, form.Image2.Height());
    user([&] {
        form.Image2MouseDown(Qt::LeftButton, {}, static_cast<uint8_t>(input.from) % width,
                             static_cast<uint8_t>(input.to) % height);
    });
    user([&] { form.CheckBox3.SetChecked(false); });
    if (input.flags & CardFuzzFlag::kFromDrive) {
        user([&] { form.Button11.Click(); });
        dialogs.answer = QDir(harness->work).filePath("kopie");
        user([&] { form.Button8.Click(); });
    }
    user([&] { form.Button5.Click(); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    harness = new Harness;
    if (!harness->root.isValid()) Broken("no working folder");
    harness->work = QDir(harness->root.path()).filePath("work");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CardFuzzInput input = gpscard::fuzz::ParseCardFuzzInput(data, size);
    QDir work(harness->work);
    work.removeRecursively();
    if (!work.mkpath(".") || !QDir::setCurrent(harness->work)) Broken("cannot enter the folder");
    const QString card = work.filePath("card.img");
    const QString target = work.filePath("target");
    PlantOutputs(input, target);
    {
        QFile file(card);
        if (!file.open(QIODevice::WriteOnly) || file.write(input.card) != input.card.size())
            Broken("cannot write the card");
    }

    FixedTicks ticks;
    SilentErrorBox errors;
    FixedDialogs dialogs;
    OneDrive drives;
    drives.path = card;
    gpscard::RawDeviceReader device;
    {
        gpscard::TForm1 form(gpscard::FormServices{&dialogs, &errors, &ticks, &drives, &device});
        Prepare(input, form, dialogs, card);
        RunCommands(input, form, dialogs);
    }

    // The commands write only into the current folder and never into the card.
    if (QDir(harness->root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) !=
        QStringList{"work"})
        Broken("a file was written outside the working folder");
    if (ReadAll(card) != input.card) Broken("the card changed");
    if (ReadAll(target) != kTargetBytes) Broken("a file was written through a link");
    if (!work.entryList({".*.part"}, QDir::Files | QDir::Hidden).isEmpty())
        Broken("a temporary file was left behind");
    return 0;
}
