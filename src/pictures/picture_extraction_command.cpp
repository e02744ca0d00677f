// "Bilder lesen": copies the pictures of a range of TOC entries into files.
#include <array>
#include <exception>
#include <vector>

#include "app/Unit1.h"
#include "card/card_reader.h"
#include "geo/picture_geotag.h"
#include "pictures/picture_extent.h"
#include "pictures/picture_names.h"
#include "pictures/picture_orientation.h"
#include "pictures/picture_texts.h"
#include "platform/core/number_text.h"
#include "platform/core/output_file.h"
#include "platform/core/platform_error.h"
#include "platform/core/tick_count.h"

namespace gpscard {
namespace {

// What one run of the command carries from entry to entry.
struct ExtractionRun {
    std::array<uint8_t, kSectorSize> sector{};
    double cardRate = 0.0;
    double effectiveRate = 0.0;
    RunPictureNames names;
};

// A picture's sectors go into its file, or into `held` when one is given,
// its problems into Memo1; each read from the card is timed for the card
// rate, a read of many sectors sharing its time among them.
class FileSink : public PictureSink {
public:
    FileSink(TForm1& form, ExtractionRun& run, OutputFile& file, bool fromCard,
             std::vector<uint8_t>* held)
        : form_(form), run_(run), file_(file), fromCard_(fromCard), held_(held) {}

    void BeginSector() override { sectorStart_ = form_.Services().ticks->GetTickCount(); }
    void EndSector(int64_t sectors) override {
        if (fromCard_ && sectors > 0)
            TransferRate(double{kSectorSize} * static_cast<double>(sectors),
                         ElapsedTicks(sectorStart_, form_.Services().ticks->GetTickCount()),
                         run_.cardRate);
    }
    void Write(const uint8_t* data, size_t size) override {
        if (held_)
            held_->insert(held_->end(), data, data + size);
        else if (!file_.Write(data, size))
            throw FileWriteError(file_.path());
    }
    bool WriteMapped(const uint8_t* mapped, size_t size) override {
        return file_.WriteMapped(mapped, size);
    }
    // Held bytes are read by the program, which a mapping's may not be.
    bool TakesMapped() const override { return held_ == nullptr; }
    void Problem(const PictureProblem& problem) override { form_.Memo1.Add(problem.line); }

private:
    TForm1& form_;
    ExtractionRun& run_;
    OutputFile& file_;
    bool fromCard_;
    std::vector<uint8_t>* held_;
    uint32_t sectorStart_ = 0;
};

// Copies sectors first..last into the file, or into `held`, the last one up
// to its last byte index, by the card reading rules.
void CopySectors(TForm1& form, ExtractionRun& run, OutputFile& file, const PictureExtent& extent,
                 std::vector<uint8_t>* held) {
    SectorSource& source = form.Source();
    FileSink sink(form, run, file, source.IsDrive(), held);
    CopyPictureSectors(source, extent, run.sector.data(), sink);
}

// Shows the picture just written to "Scroll.jpg" (its bytes, as held) in
// Image1, turned first when asked, at the scale that fills the box (the
// turned picture from the pixels just encoded). A picture that can't be
// shown is reported in the status line and the run goes on; an error while
// turning it ends the run.
void ShowDisplayPicture(TForm1& form, const std::vector<uint8_t>& bytes) {
    const int boxWidth = form.Image1.Width();
    const int boxHeight = form.Image1.Height();
    QImage picture;
    if (form.CheckBox6.Checked()) {
        picture = OrientPictureFileForDisplay(kDisplayPictureName, bytes.data(), bytes.size(),
                                              form.CheckBox7.Checked(), boxWidth, boxHeight);
    } else {
        try {
            picture = DecodeJpegImageToFill(bytes.data(), bytes.size(), boxWidth, boxHeight);
        } catch (const std::exception&) {
            // Shown as a null picture below.
        }
    }
    if (picture.isNull())
        form.StatusBar1.SetSimpleText(QStringLiteral("Fehler beim Laden des Bildes"));
    else
        form.Image1.SetPicture(picture);
}

constexpr size_t kShownBytesKept = 16 * 1024 * 1024;

void ExtractPicture(TForm1& form, ExtractionRun& run, uint32_t entryStart) {
    TickSource& ticks = *form.Services().ticks;
    const PictureExtent extent{StrToInt(form.Edit1.Text()), StrToInt(form.Edit2.Text()),
                               StrToInt(form.Edit5.Text())};

    const TocEntry& entry = form.State.CurrentEntry;
    const bool display = form.CheckBox3.Checked();
    const QString name = display ? kDisplayPictureName
                                 : run.names.Claim(PictureFileName(
                                       entry.FileName, entry.Hour, entry.Minute, entry.Second,
                                       form.Edit3.Text(), ticks.GetTickCount()));
    // The browser's picture is held as well as written, and shown from
    // memory; the buffer is kept from step to step.
    static std::vector<uint8_t> shown;
    shown.clear();
    {
        OutputFile file(name, display ? OutputFile::Replace::InPlace : OutputFile::Replace::Whole);
        CopySectors(form, run, file, extent, display ? &shown : nullptr);
        if (display && !file.Write(shown.data(), shown.size())) throw FileWriteError(name);
        if (!file.Close()) throw FileWriteError(name);
    }
    if (form.CheckBox8.Checked() && !display) GeotagPictureFile(form, name);
    if (display) ShowDisplayPicture(form, shown);
    // A picture far beyond a camera's (an entry with a wild extent) is not
    // held on to.
    if (shown.capacity() > kShownBytesKept) std::vector<uint8_t>().swap(shown);

    form.ProgressBar1.SetPosition(form.ProgressBar1.Position() + 1);
    const int32_t bytes =
        EffectiveByteCount(entry.StartSector, entry.EndSector, entry.EndSegmentBytes);
    TransferRate(bytes, ElapsedTicks(entryStart, ticks.GetTickCount()), run.effectiveRate);
    form.StatusBar1.SetSimpleText(TransferRateText(run.effectiveRate, run.cardRate));
}

}  // namespace

void TForm1::Button4Click() {
    ExtractionRun run;
    uint32_t entryStart = 0;
    EntryLoopSteps steps;
    steps.progress = true;
    steps.beforeEntry = [&](int64_t) { entryStart = Services().ticks->GetTickCount(); };
    steps.entry = [&](int64_t) {
        if (IsPictureEntry(State.CurrentEntry)) ExtractPicture(*this, run, entryStart);
    };
    RunEntryLoop(steps);
}

}  // namespace gpscard
