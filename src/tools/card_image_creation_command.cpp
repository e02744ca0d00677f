// "Image erstellen": copies the used part of the card into an image file.
#include <cstring>

#include "app/Unit1.h"
#include "card/source_end.h"
#include "platform/core/number_text.h"
#include "platform/core/output_file.h"
#include "platform/core/tick_count.h"
#include "tools/image_creation.h"

namespace gpscard {
namespace {

struct CopyResult {
    bool written = true;
    int64_t unreadable = 0;
    std::optional<int64_t> leftOutFrom;  // the sectors from here on lie past the drive's end
};

// Copies sectors first..last of the drive into the file, the last one only up
// to the segment end. Nothing in here allocates or repaints: the controls
// batch their repaints, and the status text reuses its buffers.
CopyResult CopySectors(TForm1& form, OutputFile& file, int32_t first, int32_t last,
                       int32_t segmentEnd) {
    TickSource& ticks = *form.Services().ticks;
    DriveSectorSource& drive = form.DriveSource();
    const DeviceReader* device = form.Services().device;
    uint8_t* buffer = form.State.ImageCreationBuffer.data();
    double& rate = form.State.ImageCreationCardRate;
    SectorStatusText status;
    CopyResult result;
    const std::optional<int64_t> driveBytes = drive.ByteCount();
    for (int64_t n = first; n <= last; ++n) {
        if (SkippedSectors(n, first, last, driveBytes)) {
            result.leftOutFrom = n;
            break;
        }
        const uint32_t start = ticks.GetTickCount();
        const bool read = drive.ReadSector(n, buffer);
        UpdateCardRate(ElapsedTicks(start, ticks.GetTickCount()), device->SectorsOfLastRead(),
                       rate);
        if (!read) {
            // Zeros, not the previous sector's bytes: a gap must not pass for data.
            std::memset(buffer, 0, kSectorSize);
            ++result.unreadable;
        }
        form.ProgressBar1.SetPosition(form.ProgressBar1.Position() + 1);
        form.StatusBar1.SetSimpleText(status.Format(n, last, rate));
        const size_t count = n == last ? LastSectorBytes(segmentEnd) : size_t{kSectorSize};
        if (!file.Write(buffer, count)) {
            result.written = false;
            return result;
        }
    }
    return result;
}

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
    const CopyResult result = CopySectors(*this, file, first, last, segmentEnd);
    const bool closed = file.Close();
    if (!result.written || !closed)
        StatusBar1.SetSimpleText(kImageWriteFailedText);
    else if (result.leftOutFrom)
        StatusBar1.SetSimpleText(ImagePastEndText(*result.leftOutFrom));
    else if (result.unreadable > 0)
        StatusBar1.SetSimpleText(ImageUnreadableSectorsText(result.unreadable));
    else
        StatusBar1.SetSimpleText(kImageSucceededText);
}

}  // namespace gpscard
