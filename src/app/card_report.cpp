/*
 * Puts card data and reading problems into the German wording the user sees. The two Append
 * functions add lines to a LineStore, while the others return a finished text. Texts returned as
 * QByteArray are single-byte ANSI lines, those returned as QString are Unicode messages. Nothing
 * here reads the card or checks the values; the callers decide when a text applies.
 */
#include "app/card_report.h"

#include "platform/core/ansi.h"

namespace gpscard {

// Each statement builds one line and closes it with End(). Sizes are given in bytes, but the
// bounds of the TOC in segments.
void AppendMasterTocReport(const MasterToc& toc, LineStore& lines) {
    LineBuilder(lines).Text("Datentraegerbezeichnung: ").Text(toc.VolumeLabel).End();
    LineBuilder(lines).Text("Datentraegergroesse: ").Int(toc.VolumeSize).Text(" Bytes").End();
    LineBuilder(lines).Text("Belegter Speicher: ").Int(toc.UsedBytes).Text(" Bytes").End();
    LineBuilder(lines).Text("Anzahl der Eintraege: ").Int(toc.EntryCount).Text(" Eintraege").End();
    LineBuilder(lines).Text("Anzahl der Ordner: ").Int(toc.FolderCount).Text(" Ordner").End();
    LineBuilder(lines).Text("Beginn der TOC: ").Int(toc.TocBegin).Text(" Segment").End();
    LineBuilder(lines).Text("Ende der TOC: ").Int(toc.TocEnd).Text(" Segment").End();
}

// The numbers are formatted apart from the report, so a caller can use the same texts elsewhere.
// They are matched by position: north, east, altitude.
TocEntryTexts FormatTocEntryNumbers(const TocEntry& entry) {
    return {NumberText::Float(entry.North), NumberText::Float(entry.East),
            NumberText::Float(entry.Altitude)};
}

// `texts` must come from the same entry, which is not checked: position and height are taken from
// it, everything else from `entry`.
void AppendTocEntryReport(const TocEntry& entry, const TocEntryTexts& texts, LineStore& lines) {
    // The degree sign as its single CP1252 byte.
    constexpr char kDegree[] = "\xB0";
    // The bytes are day, month and two-digit year: {21, 6, 24} is 21 June 2024.
    const auto& date = entry.DateBytes;
    LineBuilder(lines).Text("Ordnername: ").Text(entry.FolderName).End();
    LineBuilder(lines).Text("Dateiname: ").Text(entry.FileName).End();
    LineBuilder(lines)
        .Text("Datum: ")
        .Int(date[0])
        .Text("/")
        .Int(date[1])
        .Text("/")
        .Int(date[2])
        .End();
    // This is the hour as stored in the entry; ConvertHour is not applied.
    LineBuilder(lines)
        .Text("Zeit: ")
        .Int(entry.Hour)
        .Text(":")
        .Int(entry.Minute)
        .Text(":")
        .Int(entry.Second)
        .End();
    LineBuilder(lines).Text("Position Nord ").Text(texts.North).Text(kDegree).End();
    LineBuilder(lines).Text("Position Ost: ").Text(texts.East).Text(kDegree).End();
    LineBuilder(lines).Text("Hoehe: ").Text(texts.Altitude).Text(" m").End();
    LineBuilder(lines).Text("Dateianfang ").Int(entry.StartSector).Text(" Sektor").End();
    LineBuilder(lines).Text("Dateiende ").Int(entry.EndSector).Text(" Sektor").End();
    LineBuilder(lines).Text("Dateiende Segment ").Int(entry.EndSegmentBytes).Text(" Byte").End();
}

// Shifts an hour of 0 to 23 by one, or by two in summer time; summerTime has no effect without
// mez. Only the hour is changed, so a caller that shows a date has to move it on itself when the
// hour wraps past midnight.
int ConvertHour(int hour, bool mez, bool summerTime) {
    if (!mez) return hour;
    hour += 1;
    if (summerTime) hour += 1;
    // One subtraction is enough, as the largest sum is 23 + 2 = 25, which becomes 1.
    if (hour > 23) hour -= 24;
    return hour;
}

QString EntriesPastEndText(int64_t firstEntry) {
    return QStringLiteral("Einträge ab %1 liegen hinter dem Ende des Quellmediums - Lesen beendet.")
        .arg(firstEntry);
}

// Both ends belong to the range: 7 and 7 give the singular sentence, 7 and 9 name sectors 7 to 9.
QByteArray SectorsOutsideLine(int64_t first, int64_t last) {
    const QString text =
        first == last ? QStringLiteral(
                            "Sektor %1 liegt außerhalb des Quellmediums und wurde nicht "
                            "kopiert.")
                            .arg(first)
                      : QStringLiteral(
                            "Sektoren %1 bis %2 liegen außerhalb des Quellmediums und wurden "
                            "nicht kopiert.")
                            .arg(first)
                            .arg(last);
    // The text contains ß, so it is converted to match the single-byte lines.
    return ToAnsi(text);
}

QByteArray UnreadableSectorLine(int64_t n) {
    // Plain ASCII, so the bytes can be joined without ToAnsi.
    return QByteArrayLiteral("Sektor ") + IntToStr(n) +
           QByteArrayLiteral(" konnte nicht gelesen werden.");
}

// firstSector is itself missing from the image: with 100, sector 99 is the last one that can be in
// it.
QString ImagePastEndText(int64_t firstSector) {
    return QStringLiteral(
               "Imageerstellung beendet - Sektoren ab %1 liegen hinter dem Ende des "
               "Quellmediums und fehlen im Image.")
        .arg(firstSector);
}

// Both figures are bytes, first what the image holds, then the size of the card. The comparison is
// up to the caller.
QString ShortImageText(const ShortImage& image) {
    return QStringLiteral(
               "Image ist kürzer als die Karte (%1 von %2 Bytes) - es ist wohl "
               "unvollständig.")
        .arg(image.held)
        .arg(image.cardBytes);
}

}  // namespace gpscard
