// "Bilder lesen": copies the pictures of a range of TOC entries into files.
#include <exception>

#include "app/Unit1.h"
#include "app/card_report.h"
#include "app/commands/picture_geotag.h"
#include "card/card_reader.h"
#include "card/source_end.h"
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

// Held bytes of a picture far beyond a camera's (an entry with a wild
// extent) are not kept for the next.
constexpr qsizetype kHeldBytesKept = 16 * 1024 * 1024;
void LetGoIfLarge(QByteArray& bytes) {
    if (bytes.capacity() > kHeldBytesKept) bytes = QByteArray();
}

// What one run of the command carries from entry to entry.
struct ExtractionRun {
    QByteArray held;  // a picture to be tagged
    double cardRate = 0.0;
    double effectiveRate = 0.0;
    RunPictureNames names;
};

// A picture's problems go into Memo1; each read from the card is timed for
// the card rate, a read of many sectors sharing its time among them. Its
// bytes go where the kind of sink puts them. (Why the command line's extract
// has a sink of its own: see its FileSink.)
class TimedSink : public CopySink {
public:
    TimedSink(TForm1& form, ExtractionRun& run)
        : form_(form), run_(run), fromCard_(form.Source().IsDrive()) {}

    bool ReadStarts() override {
        sectorStart_ = form_.Services().ticks->GetTickCount();
        return true;
    }
    void ReadEnds(const CopyRead& read) override {
        if (fromCard_ && read.sectors > 0)
            TransferRate(double{kSectorSize} * static_cast<double>(read.sectors),
                         ElapsedTicks(sectorStart_, form_.Services().ticks->GetTickCount()),
                         run_.cardRate);
    }
    void Problem(const CopyProblem& problem) override {
        form_.Memo1.Add(problem.kind == CopyProblem::Kind::Outside
                            ? SectorsOutsideLine(problem.first, problem.last)
                            : UnreadableSectorLine(problem.first));
    }

private:
    TForm1& form_;
    ExtractionRun& run_;
    bool fromCard_;
    uint32_t sectorStart_ = 0;
};

// The bytes go into the picture's file, a mapped image's runs without a copy.
class FileSink : public TimedSink {
public:
    FileSink(TForm1& form, ExtractionRun& run, OutputFile& file)
        : TimedSink(form, run), file_(file) {}
    bool Bytes(const CopyPiece& piece) override {
        if (piece.mapped) return file_.WriteMapped(piece.data, piece.size);
        if (!file_.Write(piece.data, piece.size)) throw FileWriteError(file_.path());
        return true;
    }

private:
    OutputFile& file_;
};

// The bytes are held in memory (HeldPicture).
class HeldSink : public TimedSink {
public:
    HeldSink(TForm1& form, ExtractionRun& run, QByteArray& bytes)
        : TimedSink(form, run), held_(bytes) {}
    uint8_t* Room(size_t size) override { return held_.Room(size); }
    bool Bytes(const CopyPiece& piece) override {
        held_.Write(piece.data, piece.size);
        return true;
    }
    QByteArray& Held() { return held_.Bytes(); }

private:
    HeldPicture held_;
};

// The picture of the browser: its sectors are held in memory and written to
// "Scroll.jpg", then shown in Image1 from memory, at the scale that fills the
// box. When it is to be turned, the file gets the turned picture alone and
// Image1 the pixels just encoded; the bytes as read when it can't be turned.
// A picture that can't be shown is reported in the status line and the run
// goes on; an error while writing or turning it ends the run.
void ExtractShownPicture(TForm1& form, ExtractionRun& run, const PictureExtent& extent) {
    const QString& name = kDisplayPictureName;
    OutputFile file(name, OutputFile::Replace::InPlace);
    HeldSink sink(form, run, form.State.ShownPicture);
    CopyPictureSectors(form.Source(), extent, sink, false);
    QByteArray& bytes = sink.Held();
    bool written = false;
    const auto write = [&](const QByteArray& jpeg) {
        written = true;
        if (!file.Write(jpeg.constData(), static_cast<size_t>(jpeg.size())) || !file.Close())
            throw FileWriteError(name);
    };
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());

    const int boxWidth = form.Image1.Width();
    const int boxHeight = form.Image1.Height();
    QImage picture;
    if (form.CheckBox6.Checked()) {
        try {
            picture = TurnPictureForDisplay(data, size, form.CheckBox7.Checked(), boxWidth,
                                            boxHeight, write);
        } catch (...) {
            if (!written) write(bytes);
            throw;
        }
    } else {
        write(bytes);
        try {
            picture = DecodeJpegImageToFill(data, size, boxWidth, boxHeight);
        } catch (const std::exception&) {
            // Shown as a null picture below.
        }
    }
    if (picture.isNull())
        form.StatusBar1.SetSimpleText(QStringLiteral("Fehler beim Laden des Bildes"));
    else
        form.Image1.SetPicture(picture);
    LetGoIfLarge(bytes);
}

void ExtractPicture(TForm1& form, ExtractionRun& run, uint32_t entryStart) {
    TickSource& ticks = *form.Services().ticks;
    const PictureExtent extent{StrToInt(form.Edit1.Text()), StrToInt(form.Edit2.Text()),
                               StrToInt(form.Edit5.Text())};

    const TocEntry& entry = form.State.CurrentEntry;
    if (form.CheckBox3.Checked()) {
        ExtractShownPicture(form, run, extent);
    } else {
        const QString name =
            run.names.Claim(PictureFileName(entry.FileName, entry.Hour, entry.Minute, entry.Second,
                                            form.Edit3.Text(), ticks.GetTickCount()));
        OutputFile file(name, OutputFile::Replace::Whole);
        if (form.CheckBox8.Checked()) {
            // Tagged in memory, and written once.
            HeldSink sink(form, run, run.held);
            CopyPictureSectors(form.Source(), extent, sink, false);
            const QByteArray tagged = GeotagPictureBytes(form, name, sink.Held());
            if (!file.Write(tagged.constData(), static_cast<size_t>(tagged.size())))
                throw FileWriteError(name);
            LetGoIfLarge(run.held);
        } else {
            FileSink sink(form, run, file);
            CopyPictureSectors(form.Source(), extent, sink, true);
        }
        if (!file.Close()) throw FileWriteError(name);
    }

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
