#include "cli/entry_fields.h"

#include <QJsonArray>

#include "card/card_reader.h"
#include "cli/picture_naming.h"
#include "platform/core/ansi.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"
#include "track/track_format.h"

namespace gpscard::cli {
namespace {

QByteArray DateBytesText(const std::array<int, 3>& date) {
    return IntToStr(date[0]) + '/' + IntToStr(date[1]) + '/' + IntToStr(date[2]);
}

QString ClockText(const TocEntry& entry) {
    return QStringLiteral("%1:%2:%3")
        .arg(entry.Hour, 2, 10, QChar(u'0'))
        .arg(entry.Minute, 2, 10, QChar(u'0'))
        .arg(entry.Second, 2, 10, QChar(u'0'));
}

}  // namespace

QString EntryStatus(const TocEntry& entry, bool pastEnd, SectorSource& source) {
    if (pastEnd) return kStatusBeyondEnd;
    if (IsPictureEntry(entry)) {
        PictureExtent extent;
        try {
            extent = PictureExtentOf(entry);
        } catch (const PlatformError&) {
            return kStatusBadExtent;
        }
        if (extent.firstSector <= extent.lastSector &&
            (source.BytesHeld(extent.firstSector) == 0 || source.BytesHeld(extent.lastSector) == 0))
            return kStatusSectorsOutside;
    }
    if (entry.FolderName != QByteArrayLiteral("INIT") &&
        !EntryGivesPoint(entry.FolderName, entry.East))
        return kStatusNoPosition;
    return kStatusOk;
}

QList<QByteArray> EntryHeader() {
    return {"n",
            "folder",
            "file",
            "date",
            "time",
            "latitude",
            "longitude",
            "altitude",
            "start_sector",
            "end_sector",
            "end_segment_bytes",
            "status"};
}

QList<QByteArray> EntryRow(int32_t n, const TocEntry& entry, const QString& status) {
    return {IntToStr(n),
            FromAnsi(entry.FolderName).toUtf8(),
            FromAnsi(entry.FileName).toUtf8(),
            DateBytesText(entry.DateBytes),
            ClockText(entry).toLatin1(),
            PointFloatToStr(entry.North),
            PointFloatToStr(entry.East),
            PointFloatToStr(entry.Altitude),
            IntToStr(entry.StartSector),
            IntToStr(entry.EndSector),
            IntToStr(entry.EndSegmentBytes),
            status.toLatin1()};
}

QJsonObject EntryJson(int32_t n, const TocEntry& entry, const QString& status) {
    return QJsonObject{
        {QStringLiteral("n"), n},
        {QStringLiteral("folder"), FromAnsi(entry.FolderName)},
        {QStringLiteral("file"), FromAnsi(entry.FileName)},
        {QStringLiteral("date_bytes"),
         QJsonArray{entry.DateBytes[0], entry.DateBytes[1], entry.DateBytes[2]}},
        {QStringLiteral("date"), DateText(entry.DateBytes)},
        {QStringLiteral("time"), ClockText(entry)},
        {QStringLiteral("latitude"), entry.North},
        {QStringLiteral("longitude"), entry.East},
        {QStringLiteral("altitude"), entry.Altitude},
        {QStringLiteral("start_sector"), entry.StartSector},
        {QStringLiteral("end_sector"), entry.EndSector},
        {QStringLiteral("end_segment_bytes"), entry.EndSegmentBytes},
        {QStringLiteral("status"), status},
    };
}

}  // namespace gpscard::cli
