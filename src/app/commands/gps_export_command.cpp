// "GPS-Datensatz auslesen": collects the entries' positions into the track,
// writes it as a text table and a GPX file, and plots it.
#include <cstdint>

#include "app/Unit1.h"
#include "app/card_report.h"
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
    EntryLoopSteps steps;
    steps.start = [this] {
        CheckBox1.SetChecked(true);
        StatusBar1.SetSimpleText(QStringLiteral("GPS Datensatz wird erstellt."));
    };
    steps.clear = [this] { Memo2.Clear(); };
    // A card of no entries ends the command at the progress bar, before the
    // GPX buffer or the track is touched.
    steps.progress = true;
    steps.begin = [this] {
        Memo3.Clear();
        AddLines(Memo3, GpxHeaderLines());
        State.TrackPoints.Reset();
        State.TrackBounds = TrackBounds::ExportStart();
    };
    steps.entry = [this](int64_t n) {
        const TocEntry& entry = State.CurrentEntry;
        if (EntryGivesPoint(entry.FolderName, entry.East)) {
            State.TrackPoints.Append(entry.East, entry.North, static_cast<int32_t>(n));
            State.TrackBounds.Include(entry.East, entry.North);
            const TocEntryTexts& texts = State.CurrentEntryTexts;
            const TrackPointTexts point =
                MakeTrackPointTexts(texts.North.View(), texts.East.View(), entry.Altitude);
            AppendGpxPointLines(point, Memo3.Edit());
            AppendTableLine(entry.Hour, entry.Minute, point, Memo2.Edit());
        }
        ProgressBar1.SetPosition(ProgressBar1.Position() + 1);
    };
    steps.finish = [this] {
        // "GPS_" + Edit3 + the tick count; each name takes a fresh reading.
        const auto fileName = [this](const char* extension) {
            return QStringLiteral("GPS_") + Edit3.Text() +
                   UIntText(Services().ticks->GetTickCount()) + QLatin1String(extension);
        };
        WriteTextBytes(fileName(".txt"), Memo2.TextCrLf());
        AddLines(Memo3, GpxFooterLines());
        WriteTextBytes(fileName(".gpx"), Memo3.TextCrLf());
        DrawTrackPlot();
    };
    RunEntryLoop(steps);
}

}  // namespace gpscard
