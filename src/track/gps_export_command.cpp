// "GPS-Datensatz auslesen": collects the entries' positions into the track,
// writes it as a text table and a GPX file, and plots it.
#include <cstdint>

#include "app/Unit1.h"
#include "card/source_end.h"
#include "platform/core/number_text.h"
#include "platform/core/output_file.h"
#include "platform/core/tick_count.h"
#include "track/track_format.h"

namespace gpscard {
namespace {

void AddLines(TMemo& memo, const QByteArrayList& lines) {
    for (const QByteArray& line : lines) memo.Add(line);
}

}  // namespace

void TForm1::Button7Click() {
    State.FastReadLatch = false;
    CheckBox1.SetChecked(true);
    Button2.Click();
    StatusBar1.SetSimpleText(QStringLiteral("GPS Datensatz wird erstellt."));
    const ElementRangeResult range = ElementRange();
    Memo1.Clear();
    Memo2.Clear();
    // A card of no entries gives a maximum of -1, which the bar refuses:
    // the command ends here, before the GPX buffer or the track is touched.
    ProgressBar1.SetMin(0);
    ProgressBar1.SetMax(range.Span());
    ProgressBar1.SetPosition(0);

    Memo3.Clear();
    AddLines(Memo3, GpxHeaderLines());
    State.TrackPoints.Reset();
    State.TrackBounds = TrackBounds::ExportStart();

    EntryLoopEnd end(*this);
    // 64 bits, so that a last entry of INT32_MAX still ends the loop.
    for (int64_t n = range.first; n <= range.last && end.Reaches(n);) {
        Button3.Click();  // decodes the entry named by Edit4, which holds n
        const TocEntry& entry = State.CurrentEntry;
        if (EntryGivesPoint(entry.FolderName, entry.East)) {
            State.TrackPoints.Append(entry.East, entry.North, static_cast<int32_t>(n));
            State.TrackBounds.Include(entry.East, entry.North);
            // The entry's floats as the report wrote them, not formatted again.
            const TocEntryTexts& texts = State.CurrentEntryTexts;
            const TrackPointTexts point =
                MakeTrackPointTexts(texts.North.View(), texts.East.View(), entry.Altitude);
            AppendGpxPointLines(point, Memo3.Edit());
            AppendTableLine(entry.Hour, entry.Minute, point, Memo2.Edit());
        }
        ++n;
        Edit4.SetText(IntText(n));
        ProgressBar1.SetPosition(ProgressBar1.Position() + 1);
    }

    // "GPS_" + Edit3 + the tick count; each name takes a fresh reading.
    const auto fileName = [this](const char* extension) {
        return QStringLiteral("GPS_") + Edit3.Text() + UIntText(Services().ticks->GetTickCount()) +
               QLatin1String(extension);
    };
    WriteTextBytes(fileName(".txt"), Memo2.TextCrLf());
    AddLines(Memo3, GpxFooterLines());
    WriteTextBytes(fileName(".gpx"), Memo3.TextCrLf());

    DrawTrackPlot();
    ProgressBar1.SetPosition(0);
    end.Report(*this);
}

}  // namespace gpscard
