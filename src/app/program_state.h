#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "app/card_report.h"
#include "card/card_layout.h"
#include "card/sector_source.h"
#include "platform/core/raw_device.h"
#include "track/track_points.h"

namespace gpscard {

// The state that commands share for the life of the program. It lives beside
// the window, not in its widgets.
struct ProgramState {
    MasterToc CurrentMasterToc;
    TocEntry CurrentEntry;
    int CurrentEntryStoredHour = 0;  // CurrentEntry's hour before the MEZ conversion
    // CurrentEntry's position and height as its report shows them.
    TocEntryTexts CurrentEntryTexts;

    bool ImageMode = false;
    // The loaded image, read in place: open from "Image laden" to "Image entladen".
    std::unique_ptr<ImageSectorSource> Image;

    bool FastReadLatch = false;

    // Named as the data they hold; the types are spelled out in full because
    // the members take the types' own names.
    gpscard::TrackPoints TrackPoints;
    gpscard::TrackBounds TrackBounds;
    double PlotScaleX = 0.0;
    double PlotScaleY = 0.0;
    int32_t SelectedEntry = 0;

    // The browser's picture, held whole; its room is kept from step to step.
    QByteArray ShownPicture;

    // "Image erstellen" keeps its card rate from run to run.
    double ImageCreationCardRate = 0.0;

    ProgramState();
    ~ProgramState();
};

}  // namespace gpscard
