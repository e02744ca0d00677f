// "Bilder lesen": copies the pictures of a range of TOC entries into files.
#include <array>
#include <exception>

#include "app/Unit1.h"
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

// What one run of the command carries from entry to entry.
struct ExtractionRun {
    std::array<uint8_t, kSectorSize> sector{};
    double cardRate = 0.0;
    double effectiveRate = 0.0;
    RunPictureNames names;
};

QByteArray UnreadableSectorLine(int32_t n) {
    return QByteArrayLiteral("Sektor ") + IntToStr(n) +
           QByteArrayLiteral(" konnte nicht gelesen werden.");
}

void WriteOrFail(OutputFile& file, const void* data, size_t size) {
    if (size > 0 && !file.Write(data, size)) throw FileWriteError(file.path());
}

// Copies sectors first..last into the file, the last one up to its last
// byte index. An unreadable sector gives zeros and a report line; a run of
// sectors outside the source is left out after its first.
void CopySectors(TForm1& form, ExtractionRun& run, OutputFile& file, int32_t first, int32_t last,
                 int32_t lastByteIndex) {
    TickSource& ticks = *form.Services().ticks;
    const bool fromCard = !form.State.ImageMode;
    const std::optional<int64_t> sourceBytes = SourceByteCount(form);
    for (int64_t k = first; k <= last; ++k) {
        if (const std::optional<int64_t> skipTo = SkippedSectors(k, first, last, sourceBytes)) {
            form.Memo1.Add(SectorsOutsideLine(k, *skipTo));
            k = *skipTo;
            continue;
        }
        const auto n = static_cast<int32_t>(k);
        const size_t bytes = n == last ? LastSectorBytes(lastByteIndex) : size_t{kSectorSize};
        const uint32_t sectorStart = ticks.GetTickCount();
        bool read = form.ReadSourceSector(n, run.sector.data());
        // An image the program made ends with its last file, inside that
        // file's last sector: the image read hands over the part it holds,
        // and that is all the file takes.
        if (!read && !fromCard && n >= 1)
            read = (int64_t{n} - 1) * kSectorSize + static_cast<int64_t>(bytes) <= *sourceBytes;
        if (!read) {
            run.sector.fill(0);
            form.Memo1.Add(UnreadableSectorLine(n));
        }
        if (fromCard)
            TransferRate(kSectorSize, ElapsedTicks(sectorStart, ticks.GetTickCount()),
                         run.cardRate);
        WriteOrFail(file, run.sector.data(), bytes);
    }
}

// Shows "Scroll.jpg" in Image1, turned first when asked, at the scale that
// fills the box (the turned picture from the pixels just encoded). A picture
// that can't be shown is reported in the status line and the run goes on;
// an error while turning it ends the run.
void ShowDisplayPicture(TForm1& form) {
    const int boxWidth = form.Image1.Width();
    const int boxHeight = form.Image1.Height();
    QImage picture;
    if (form.CheckBox6.Checked()) {
        picture = OrientPictureFileForDisplay(kDisplayPictureName, form.CheckBox7.Checked(),
                                              boxWidth, boxHeight);
    } else {
        try {
            picture = LoadJpegImageToFill(kDisplayPictureName, boxWidth, boxHeight);
        } catch (const std::exception&) {
            // Shown as a null picture below.
        }
    }
    if (picture.isNull())
        form.StatusBar1.SetSimpleText(QStringLiteral("Fehler beim Laden des Bildes"));
    else
        form.Image1.SetPicture(picture);
}

void ExtractPicture(TForm1& form, ExtractionRun& run, uint32_t entryStart) {
    TickSource& ticks = *form.Services().ticks;
    const int32_t firstSector = StrToInt(form.Edit1.Text());
    const int32_t lastSector = StrToInt(form.Edit2.Text());
    const int32_t lastByteIndex = StrToInt(form.Edit5.Text());

    const TocEntry& entry = form.State.CurrentEntry;
    const bool display = form.CheckBox3.Checked();
    const QString name = display ? kDisplayPictureName
                                 : run.names.Claim(PictureFileName(
                                       entry.FileName, entry.Hour, entry.Minute, entry.Second,
                                       form.Edit3.Text(), ticks.GetTickCount()));
    {
        OutputFile file(name, display ? OutputFile::Replace::InPlace : OutputFile::Replace::Whole);
        CopySectors(form, run, file, firstSector, lastSector, lastByteIndex);
        if (!file.Close()) throw FileWriteError(name);
    }
    if (display) ShowDisplayPicture(form);

    form.ProgressBar1.SetPosition(form.ProgressBar1.Position() + 1);
    const int32_t bytes =
        EffectiveByteCount(entry.StartSector, entry.EndSector, entry.EndSegmentBytes);
    TransferRate(bytes, ElapsedTicks(entryStart, ticks.GetTickCount()), run.effectiveRate);
    form.StatusBar1.SetSimpleText(TransferRateText(run.effectiveRate, run.cardRate));
}

}  // namespace

void TForm1::Button4Click() {
    State.FastReadLatch = false;
    Button2.Click();
    const ElementRangeResult range = ElementRange();
    Memo1.Clear();
    ProgressBar1.SetMin(0);
    ProgressBar1.SetMax(range.Span());
    ProgressBar1.SetPosition(0);

    ExtractionRun run;
    TickSource& ticks = *Services().ticks;
    EntryLoopEnd end(*this);
    for (int64_t current = range.first; current <= range.last && end.Reaches(current); ++current) {
        const uint32_t entryStart = ticks.GetTickCount();
        Button3.Click();
        if (State.CurrentEntry.FolderName == QByteArrayLiteral("BILDER"))
            ExtractPicture(*this, run, entryStart);
        Edit4.SetText(IntText(current + 1));
    }
    ProgressBar1.SetPosition(0);
    end.Report(*this);
}

}  // namespace gpscard
