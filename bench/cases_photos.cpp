// A step of the picture browser over 2592 x 1944 photos, shown at the scale
// that fills the box, as they are and turned.
#include "bench_form.h"
#include "cases.h"
#include "floors.h"
#include "io_floors.h"

namespace gpscard::bench {
namespace {

// The photos' scale in Image1: a quarter of each side covers 640 x 480.
constexpr int kShownEighths = 2;

ResultLine MeasurePhotoStep(const BenchConfig& config, bool progressive, bool flip) {
    CaseFolder folder(config, QStringLiteral("photos"));
    const QByteArray card = ReadWholeFile(config.inputs.PhotoCard(progressive));
    std::vector<QByteArray> photos;
    for (const PictureRange& range : PictureRanges(card))
        photos.push_back(card.mid(range.offset, range.bytes));
    if (photos.size() != static_cast<size_t>(kPhotoEntries))
        throw BenchError(QStringLiteral("%1 photos on the card").arg(photos.size()));

    BenchForm bench;
    TForm1& form = bench.form();
    bench.LoadImage(config.inputs.PhotoCard(progressive));
    bench.Event([&] { form.CheckBox6.SetChecked(flip); });
    bench.Event([&] { form.CheckBox3.SetChecked(true); });
    const int shownWidth = kPhotoWidth * kShownEighths / 8;
    if (form.TrackBar1.Position() != 2 || form.Image1.Picture().width() != shownWidth)
        throw BenchError(QStringLiteral("the browser did not show entry 2 at its scale"));

    // Both page through the same photos in the same order: entries 2..6, 1
    // is never shown (the slider starts at 2).
    int32_t floorNext = 2, oursNext = 2;
    const auto advance = [](int32_t& n) { n = n >= kPhotoEntries ? 2 : n + 1; };
    RawPicture decoded;
    QByteArray encoded;
    // Every step writes Scroll.jpg (the turned picture's bytes when turned),
    // so the floor writes the same bytes once too.
    const QString floorScroll = folder.Path(QStringLiteral("floor_scroll.jpg"));
    const Step floor{[&] { advance(floorNext); },
                     [&] {
                         const QByteArray& photo = photos[static_cast<size_t>(floorNext - 1)];
                         if (flip) {
                             encoded = BareEncode(BareDecode(photo), progressive);
                             OverwriteFile(floorScroll, encoded.constData(),
                                           size_t(encoded.size()));
                         } else {
                             OverwriteFile(floorScroll, photo.constData(), size_t(photo.size()));
                             decoded = BareDecode(photo, kShownEighths);
                         }
                     },
                     [&] {
                         if (flip ? encoded.isEmpty() : decoded.width != shownWidth)
                             throw BenchError(QStringLiteral("floor decode failed"));
                     }};
    const Step ours{[&] { advance(oursNext); },
                    [&] { bench.Event([&] { form.TrackBar1.SetPosition(oursNext); }); },
                    [&] {
                        if (form.Edit6.Text().toInt() != oursNext ||
                            form.Image1.Picture().width() != shownWidth ||
                            form.Label11.Caption().isEmpty())
                            throw BenchError(QStringLiteral("entry %1 not shown").arg(oursNext));
                    }};
    const Medians medians = MeasurePair(config.repeats * 2, floor, ours);
    const QString kind = progressive ? QStringLiteral("progressive") : QStringLiteral("baseline");
    return flip ? RatioLine(QStringLiteral("Slider step, 2592x1944 %1 flipped").arg(kind), medians,
                            1.1)
                : RatioLine(QStringLiteral("Slider step, 2592x1944 %1").arg(kind), medians, 1.15);
}

}  // namespace

std::vector<ResultLine> PhotoBrowserCase(const BenchConfig& config) {
    std::vector<ResultLine> lines;
    // Gives baseline and progressive as they are, then both flipped. An exception in one of them
    // leaves the whole case without lines.
    for (bool flip : {false, true})
        for (bool progressive : {false, true})
            lines.push_back(MeasurePhotoStep(config, progressive, flip));
    return lines;
}

}  // namespace gpscard::bench
