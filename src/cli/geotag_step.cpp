/*
 * Turns the command line's geotag, sidecar, zone and place options into settings, then applies
 * them to one picture at a time. GeotagSettingsOf validates the options and ends in a usage
 * failure on a bad value, so TagPicture can take its settings as valid. TagPicture looks up the
 * place names first, then tags the bytes, then builds the sidecar from the same names. Copies of
 * the settings share one flag through which a place file's problem is told once.
 */
#include "cli/geotag_step.h"

#include "cli/options.h"
#include "geo/geotag.h"
#include "geo/local_time.h"
#include "geo/place_segments.h"
#include "geo/place_tags.h"
#include "geo/xmp_sidecar.h"
#include "geo/zone_text.h"

namespace gpscard::cli {

PlaceSettings PlaceSettingsOf(const CommandContext& context) {
    const ParsedLine& line = context.line;
    PlaceSettings settings;
    settings.enabled = !line.Has(opt::kNoPlaces);
    if (line.Has(opt::kPlaceRadius)) {
        bool ok = false;
        const double km = line.Value(opt::kPlaceRadius).toDouble(&ok);
        // Written as a negated range so that NaN, which compares false with everything, is refused
        // too; 0 and 1000.5 fail, 1000 passes.
        if (!ok || !(km > 0 && km <= 1000))
            context.messages.FailPlain(
                QStringLiteral("--place-radius takes a number of kilometres above 0, at most "
                               "1000; got '%1'")
                    .arg(line.Value(opt::kPlaceRadius)),
                kExitUsage);
        settings.radiusKm = km;
    }
    return settings;
}

PlaceNames PictureNames(const PlaceSettings& settings, const TocEntry& entry,
                        const CommandContext& context, std::atomic<bool>& told, int& problems) {
    PicturePlace place = PlaceOfPicture(entry, settings);
    // The flag is touched only when there is a problem. exchange returns the old value in one
    // atomic step, so of several threads just one tells and counts it.
    if (place.problem && !told.exchange(true)) {
        context.messages.Say(
            QStringLiteral("%1: %2").arg(place.problem->code, place.problem->text));
        ++problems;
    }
    return place.names;
}

GeotagSettings GeotagSettingsOf(const CommandContext& context) {
    const ParsedLine& line = context.line;
    GeotagSettings settings;
    settings.geotag = line.Has(opt::kGeotag);
    settings.sidecar = line.Has(opt::kSidecar);
    settings.places = PlaceSettingsOf(context);
    settings.replacePlaces = line.Has(opt::kForce);
    if (line.Has(opt::kTz)) {
        const QString text = line.Value(opt::kTz);
        if (text == u"system") {
            settings.zone = QTimeZone::systemTimeZone();
            // "system" is settled here and never reaches ParseZone. Without --tz the zone stays
            // empty, which means each picture's own.
            return settings;
        }
        const std::optional<QTimeZone> zone = ParseZone(text);
        if (!zone)
            context.messages.FailPlain(
                QStringLiteral(
                    "--tz takes system, UTC, a name of the system's zone list (Europe/Berlin, "
                    "Etc/UTC, US/Eastern ...) or an offset from -12:00 to +14:00 "
                    "(+HH:MM); got '%1'")
                    .arg(text),
                kExitUsage);
        settings.zone = *zone;
    }
    return settings;
}

TaggedPicture TagPicture(const GeotagSettings& settings, const QByteArray& picture,
                         const TocEntry& entry, const CommandContext& context, const QString& what,
                         int& problems) {
    // Starts as the unchanged input, so a picture that isn't tagged is returned as it came.
    TaggedPicture out{picture, {}};
    std::vector<GeoProblem> told;
    bool hadDateTimeOriginal = false;
    const PlaceNames place =
        PictureNames(settings.places, entry, context, *settings.placeProblemTold, problems);
    if (settings.geotag) {
        GeotagResult result = GeotagJpegInZone(picture, entry, settings.zone, PlaceSegments(place));
        out.picture = std::move(result.bytes);
        hadDateTimeOriginal = result.hadDateTimeOriginal;
        told = std::move(result.problems);
        // Tagged, but the place names did not go in with the position: they are written into the
        // already tagged bytes. If that is refused, the tagged picture is kept and the refusal
        // counts as a problem.
        if (result.tagged && !result.placed && !place.IsEmpty()) {
            if (std::optional<QByteArray> named =
                    WritePlaceTags(out.picture, place, settings.replacePlaces))
                out.picture = std::move(*named);
            else
                told.push_back({QStringLiteral("metadata_refused"),
                                QStringLiteral("the place's names could not be written")});
        }
    } else {
        hadDateTimeOriginal = HasDateTimeOriginal(picture);
    }
    if (settings.sidecar) {
        PictureZone zone = ZoneOfPicture(entry, settings.zone);
        out.sidecar = XmpSidecar(entry, zone.zone, !hadDateTimeOriginal, place);
        if (zone.problem && !settings.geotag && !hadDateTimeOriginal && !out.sidecar.isEmpty())
            told.push_back(std::move(*zone.problem));
        // Only for a sidecar without --geotag.
        if (out.sidecar.isEmpty() && !settings.geotag)
            told.push_back(
                {QStringLiteral("no_position"), QStringLiteral("no usable position; no sidecar")});
    }
    for (const GeoProblem& p : told) {
        // Said once for the whole command, at its end.
        if (IsZoneNotice(p)) continue;
        // Zone notices were skipped above, so they are neither said here nor counted in
        // `problems`.
        context.messages.Say(QStringLiteral("%1: %2: %3").arg(what, p.code, p.text));
        // A picture without a fix has nothing to tag; that is no fault.
        if (p.code != u"no_position") ++problems;
    }
    return out;
}

}  // namespace gpscard::cli
