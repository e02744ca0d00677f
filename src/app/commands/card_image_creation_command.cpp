// "Image erstellen": copies the used part of the card into an image file.
#include "app/Unit1.h"
#include "app/card_report.h"
#include "card/card_layout.h"
#include "card/source_end.h"
#include "card_tools/image_copy.h"
#include "card_tools/image_creation.h"
#include "platform/core/number_text.h"
#include "platform/core/output_file.h"
#include "platform/core/tick_count.h"

namespace gpscard {
namespace {

// The copy's bytes go into the file; every read from the card is timed for
// the card rate, a run read in one go sharing its time among its sectors
// (a run that can't be read whole counts to the read of its first sector),
// and the progress bar and the status text follow each sector or run.
// Nothing in here allocates or repaints: the controls batch their repaints,
// and the status text reuses its buffers.
class ImageFileSink : public CopySink {
public:
    ImageFileSink(TForm1& form, OutputFile& file, int64_t last)
        : form_(form),
          ticks_(*form.Services().ticks),
          device_(*form.Services().device),
          file_(file),
          rate_(form.State.ImageCreationCardRate),
          last_(last) {}

    bool ReadStarts() override {
        if (!afterFailedRun_) start_ = ticks_.GetTickCount();
        afterFailedRun_ = false;
        return true;
    }
    void ReadEnds(const CopyRead& read) override {
        sectorAlone_ = read.kind == CopyRead::Kind::Sector;
        if (read.kind == CopyRead::Kind::FailedRun)
            afterFailedRun_ = true;
        else if (read.kind == CopyRead::Kind::Run)
            UpdateCardRate(Elapsed(), static_cast<int>(read.sectors), rate_);
        else
            UpdateCardRate(Elapsed(), device_.SectorsOfLastRead(), rate_);
    }
    // A sector read alone shows as copied once it is read, a run once its
    // bytes are written.
    bool Bytes(const CopyPiece& piece) override {
        if (sectorAlone_) Show(piece);
        if (!file_.Write(piece.data, piece.size)) {
            writeFailed_ = true;
            return false;
        }
        if (!sectorAlone_) Show(piece);
        return true;
    }
    void Problem(const CopyProblem&) override {}
    bool WriteFailed() const { return writeFailed_; }

private:
    void Show(const CopyPiece& piece) {
        form_.ProgressBar1.SetPosition(form_.ProgressBar1.Position() +
                                       static_cast<int>(piece.sectors));
        form_.StatusBar1.SetSimpleLatin1Text(
            status_.Format(piece.first + piece.sectors - 1, last_, rate_));
    }
    uint32_t Elapsed() { return ElapsedTicks(start_, ticks_.GetTickCount()); }

    TForm1& form_;
    TickSource& ticks_;
    const DeviceReader& device_;
    OutputFile& file_;
    double& rate_;
    int64_t last_;
    SectorStatusText status_;
    uint32_t start_ = 0;
    bool afterFailedRun_ = false;
    bool sectorAlone_ = false;
    bool writeFailed_ = false;
};

}  // namespace

void TForm1::Button8Click() {
    StatusBar1.SetSimpleText(kImagePreparingText);
    // The latch is left as it is: a Master-TOC read earlier stands.
    Button2.Click();
    const int32_t entryCount = State.CurrentMasterToc.EntryCount;
    if (entryCount <= 0) {
        StatusBar1.SetSimpleText(kImageNoDataText);
        return;
    }

    StatusBar1.SetSimpleText(kImageAskingNameText);
    const std::optional<QString> chosen = ExecuteSaveDialog(SaveDialog1);
    if (!chosen || chosen->isEmpty()) {
        StatusBar1.SetSimpleText(kImageNoNameText);
        return;
    }
    const QString path = ImageFilePath(*chosen);
    StatusBar1.SetSimpleText(kImageStartingText);

    // The last entry tells where the used part of the card ends.
    Edit4.SetText(IntText(entryCount));
    Button3.Click();
    Edit1.SetText(QStringLiteral("1"));
    Edit2.SetText(IntText(int64_t{State.CurrentEntry.EndSector} + 1));
    const int32_t first = StrToInt(Edit1.Text());
    const int32_t last = StrToInt(Edit2.Text());
    const int32_t segmentEnd = StrToInt(Edit5.Text());

    // A last sector below 0 is refused here, before any file exists.
    ProgressBar1.SetMin(0);
    ProgressBar1.SetMax(last);
    ProgressBar1.SetPosition(0);

    OutputFile file(path, OutputFile::Replace::Whole, OutputFile::Sync::Yes);
    ImageFileSink sink(*this, file, last);
    const CopyResult result = CopySectors(DriveSource(), {first, last, LastSectorBytes(segmentEnd)},
                                          ImageCopyPolicy(), sink);
    const bool closed = file.Close();
    if (sink.WriteFailed() || !closed)
        StatusBar1.SetSimpleText(kImageWriteFailedText);
    else if (result.leftOutFrom)
        StatusBar1.SetSimpleText(ImagePastEndText(*result.leftOutFrom));
    else if (result.unreadable > 0)
        StatusBar1.SetSimpleText(ImageUnreadableSectorsText(result.unreadable));
    else
        StatusBar1.SetSimpleText(kImageSucceededText);
}

}  // namespace gpscard
