/*
 * Turns each recovered picture into one line on stdout, as text or as JSON, and counts it for the
 * summary. The form is chosen once, when the report is constructed, and holds for Picture and
 * Finish alike. Finish has to come after the last Picture, since it prints the totals gathered so
 * far and judges from them whether everything found is whole.
 */
#include "cli/recover_report.h"

#include "cli/options.h"
#include "cli/sector_numbers.h"
#include "geo/name_pattern.h"
#include "platform/core/json_line.h"
#include "platform/core/number_text.h"

namespace gpscard::cli {
namespace {

// The stored time as universal time, ISO 8601.
QString UtcText(const TocEntry& e) {
    // Each part is padded to two digits: 7, 5 and 9 give T07:05:09Z.
    return DateText(e.DateBytes) + QStringLiteral("T%1:%2:%3Z")
                                       .arg(e.Hour, 2, 10, QChar(u'0'))
                                       .arg(e.Minute, 2, 10, QChar(u'0'))
                                       .arg(e.Second, 2, 10, QChar(u'0'));
}

}  // namespace

const char* FoundCode(FoundAs found) {
    // There is no default case, so a compiler can warn when an enumerator is added without a code;
    // the last case leaves the switch so that every path returns a string.
    switch (found) {
        case FoundAs::Live:
            return "live";
        case FoundAs::PastCount:
            return "past_count";
        case FoundAs::Carved:
            break;
    }
    return "carved";
}

const char* StatusCode(RecoveryStatus status) {
    switch (status) {
        case RecoveryStatus::Ok:
            return "ok";
        case RecoveryStatus::Incomplete:
            return "incomplete";
        case RecoveryStatus::Undecodable:
            return "undecodable";
        case RecoveryStatus::Overwritten:
            return "overwritten";
        case RecoveryStatus::Duplicate:
            break;
    }
    return "duplicate";
}

RecoverReport::RecoverReport(CommandContext& context)
    : context_(context), json_(context.line.Has(opt::kJson)) {}

void RecoverReport::Picture(const RecoveredPicture& p, const QString& path) {
    // The status is the index, so the values of RecoveryStatus have to lie from 0 to 4 to stay
    // inside counts_. A new status needs a larger array and a place in both forms of the summary.
    ++counts_[static_cast<int>(p.status)];
    // Counts a picture tied to a record whether or not it was written, so `named` may exceed
    // `written`.
    if (p.record) ++named_;
    if (!path.isEmpty()) ++written_;
    const int64_t first = DeviceSector(p.firstSector), last = DeviceSector(p.lastSector);
    if (!json_) {
        QString line = QStringLiteral("%1 %2 ").arg(QLatin1String(StatusCode(p.status)),
                                                    QLatin1String(FoundCode(p.found)));
        line += p.record ? QStringLiteral("entry %1 ").arg(p.record->n) : QString();
        line += QStringLiteral("sectors %1-%2 %3 bytes").arg(first).arg(last).arg(p.bytes);
        if (p.missingBytes > 0) line += QStringLiteral(" (%1 missing)").arg(p.missingBytes);
        // The path ends the line, so spaces in it don't shift the fields before it.
        line += u' ' + (path.isEmpty() ? QStringLiteral("(not written)") : path);
        context_.out.Line(line.toUtf8());
        return;
    }
    JsonLine json;
    if (path.isEmpty())
        json.Null("name");
    else
        json.Text("name", path);
    json.Text("found", QLatin1String(FoundCode(p.found)))
        .IntOrNull("entry", p.record ? std::optional<int64_t>(p.record->n) : std::nullopt)
        .Int("first_sector", first)
        .Int("last_sector", last)
        .Int("bytes", p.bytes)
        .Text("status", QLatin1String(StatusCode(p.status)))
        .Int("missing_bytes", p.missingBytes);
    if (p.record) {
        const TocEntry& e = p.record->entry;
        json.StoredReal("latitude", e.North)
            .StoredReal("longitude", e.East)
            .StoredReal("altitude", e.Altitude)
            .Text("time", UtcText(e));
    } else {
        // The keys are the same with and without a record, so whoever reads the JSON finds them in
        // every picture's object.
        json.Null("latitude").Null("longitude").Null("altitude").Null("time");
    }
    context_.out.Line(json.Done());
}

bool RecoverReport::Finish() {
    const auto count = [this](RecoveryStatus s) { return counts_[static_cast<int>(s)]; };
    if (json_) {
        // The "summary" key tells this object from those of the pictures, which don't have it.
        context_.out.Line(JsonLine()
                              .Bool("summary", true)
                              .Int("ok", count(RecoveryStatus::Ok))
                              .Int("incomplete", count(RecoveryStatus::Incomplete))
                              .Int("undecodable", count(RecoveryStatus::Undecodable))
                              .Int("overwritten", count(RecoveryStatus::Overwritten))
                              .Int("duplicate", count(RecoveryStatus::Duplicate))
                              .Int("named", named_)
                              .Int("written", written_)
                              .Done());
    } else {
        context_.out.Line(QStringLiteral("summary: %1 ok, %2 incomplete, %3 undecodable, %4 "
                                         "overwritten, %5 duplicate; %6 named, %7 written")
                              .arg(count(RecoveryStatus::Ok))
                              .arg(count(RecoveryStatus::Incomplete))
                              .arg(count(RecoveryStatus::Undecodable))
                              .arg(count(RecoveryStatus::Overwritten))
                              .arg(count(RecoveryStatus::Duplicate))
                              .arg(named_)
                              .arg(written_)
                              .toUtf8());
    }
    // Duplicates don't count against the result, since the same picture was written before. With
    // no pictures at all the sum is 0 and the result true. A file that could not be written isn't
    // seen here; RunRecover asks RecoveredFiles about that.
    return count(RecoveryStatus::Incomplete) + count(RecoveryStatus::Undecodable) +
               count(RecoveryStatus::Overwritten) ==
           0;
}

}  // namespace gpscard::cli
