// Turning the display picture, and one step of the picture browser.
#include <QFile>

#include "bench_form.h"
#include "cases.h"
#include "floors.h"
#include "io_floors.h"
#include "pictures/picture_names.h"

namespace gpscard::bench {
namespace {

// Truncating first means a longer old file leaves no tail behind; a short write counts as a
// failure just as a failed open does.
void WriteOrFail(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw BenchError(QStringLiteral("cannot write ") + path);
}

// Both sides start from the same bytes and the same progressive flag. The floor decodes and
// encodes in memory alone, while the form works on a file and is handed no picture.
ResultLine MeasureOrientation(const BenchConfig& config, bool progressive) {
    CaseFolder folder(config, QStringLiteral("orientation"));
    const QByteArray original = ReadWholeFile(config.inputs.Photo(progressive));
    // OrientPictureFile takes no path, so the photo has to lie in the case folder under the name
    // the form itself uses.
    const QString scroll = folder.Path(kDisplayPictureName);
    BenchForm bench;
    TForm1& form = bench.form();

    QByteArray encoded;
    const Step floor{{},
                     [&] { encoded = BareEncode(BareDecode(original), progressive); },
                     [&] {
                         if (encoded.isEmpty()) throw BenchError(QStringLiteral("nothing encoded"));
                     }};
    // The form replaces the file it turns, so the original is put back ahead of each run;
    // otherwise a second run would start from the picture the first one had already turned. The
    // check decodes the result and expects the photo's own width, height and kind of coding.
    const Step ours{[&] { WriteOrFail(scroll, original); },
                    [&] { bench.Event([&] { form.OrientPictureFile(); }); },
                    [&] {
                        const RawPicture turned = BareDecode(ReadWholeFile(scroll));
                        if (turned.width != kPhotoWidth || turned.height != kPhotoHeight ||
                            turned.progressive != progressive)
                            throw BenchError(QStringLiteral("Scroll.jpg not turned as asked"));
                    }};
    const Medians medians = MeasurePair(config.repeats, floor, ours);
    return RatioLine(
        QStringLiteral("OrientPictureFile, 2592x1944 %1")
            .arg(progressive ? QStringLiteral("progressive") : QStringLiteral("baseline")),
        medians, 1.2);
}

}  // namespace

std::vector<ResultLine> OrientationCase(const BenchConfig& config) {
    return {MeasureOrientation(config, false), MeasureOrientation(config, true)};
}

// The floor writes and decodes one and the same picture each time, while the form pages through
// the entries of a card. The card must be loaded before the browser is switched on.
std::vector<ResultLine> BrowserStepCase(const BenchConfig& config) {
    CaseFolder folder(config, QStringLiteral("browser"));
    const QByteArray picture = ReadWholeFile(config.inputs.BrowserPicture());
    BenchForm bench;
    TForm1& form = bench.form();
    bench.LoadImage(config.inputs.BrowserCard());
    // Switching the browser on moves the slider to entry 2 and shows it.
    bench.Event([&] { form.CheckBox3.SetChecked(true); });
    if (form.TrackBar1.Position() != 2 || form.Image1.Picture().isNull())
        throw BenchError(QStringLiteral("the browser did not start at entry 2"));

    RawPicture decoded;
    // A step writes Scroll.jpg before it shows the picture; so does the floor.
    const QString floorScroll = folder.Path(QStringLiteral("floor_scroll.jpg"));
    const Step floor{{},
                     [&] {
                         OverwriteFile(floorScroll, picture.constData(), size_t(picture.size()));
                         decoded = BareDecode(picture);
                     },
                     [&] {
                         if (decoded.width != kBrowserWidth)
                             throw BenchError(QStringLiteral("floor decode failed"));
                     }};
    // Starts at the entry the slider already shows, so the first step moves it to 3. After the
    // last entry it goes back to 2, never to 1.
    int32_t next = 2;
    const Step ours{[&] { next = next >= kBrowserEntries ? 2 : next + 1; },
                    [&] { bench.Event([&] { form.TrackBar1.SetPosition(next); }); },
                    [&] {
                        // The width is the same at every step, so it could be left over from the
                        // picture before. The number in Edit6 ties the result to this step.
                        if (form.Edit6.Text().toInt() != next ||
                            form.Image1.Picture().width() != kBrowserWidth ||
                            form.Label11.Caption().isEmpty())
                            throw BenchError(QStringLiteral("entry %1 not shown").arg(next));
                    }};
    // A step is short: more of them, for a steadier median.
    const Medians medians = MeasurePair(config.repeats * 6, floor, ours);
    return {RatioLine(QStringLiteral("Slider step, 640x480 picture"), medians, 2.0)};
}

}  // namespace gpscard::bench
