/*
 * Holds the option declarations that commands put in their lists and pass to the parsed line to
 * ask for a value. Each gives the long name, the letter for the short form, the name of the value
 * and the help text, in that order. An empty third field marks a switch that takes no value. They
 * are inline, so every source file that includes the header shares one object per option.
 */
#pragma once

#include "cli/arguments.h"

// Every option of the program, each declared here once. Commands list the
// ones they take and look them up by these same objects, so that a name
// can't be misspelt in one place and right in another.
namespace gpscard::cli::opt {

// Taken by every command.
inline const OptionSpec kHelp{
    QStringLiteral("help"), u'h', {}, QStringLiteral("show this help and exit")};
// Has no short form; the empty second field says so.
inline const OptionSpec kVersion{
    QStringLiteral("version"), {}, {}, QStringLiteral("show the version and exit")};
inline const OptionSpec kAuto{
    QStringLiteral("auto"),
    {},
    {},
    QStringLiteral("use the first drive that holds a card instead of SOURCE")};
// ProgressWanted looks at its "off" argument before its "on" argument, so a request for no line
// wins when both are set.
inline const OptionSpec kProgress{
    QStringLiteral("progress"),
    {},
    {},
    QStringLiteral("draw the progress line even when stderr is no terminal")};
inline const OptionSpec kNoProgress{
    QStringLiteral("no-progress"), {}, {}, QStringLiteral("never draw the progress line")};

// Taken by some commands.
inline const OptionSpec kJson{
    QStringLiteral("json"), {}, {}, QStringLiteral("one JSON object per line")};
// Both ends count, and numbering starts at 1. The map command uses the start to find the entries
// before the range: for 5-9 these are 1 to 4.
inline const OptionSpec kRange{QStringLiteral("range"),
                               {},
                               QStringLiteral("A-B"),
                               QStringLiteral("entries A to B (or A alone), from 1; default all")};
inline const OptionSpec kFolder{
    QStringLiteral("folder"),
    {},
    QStringLiteral("NAME"),
    QStringLiteral("only entries of this folder (BILDER, INIT ...), in any case")};
// Carries a general help text; a command may replace it with WithHelp, as map does, and still look
// the option up as kDir.
inline const OptionSpec kDir{QStringLiteral("dir"), u'C', QStringLiteral("DIR"),
                             QStringLiteral("write the files into DIR (made when missing)")};
// NamePatternOption asks whether the option was given, not whether its value is empty, so an empty
// pattern is checked too instead of turning into the default.
inline const OptionSpec kName{QStringLiteral("name"),
                              {},
                              QStringLiteral("PATTERN"),
                              QStringLiteral("file names from PATTERN")};
inline const OptionSpec kSkipExisting{
    QStringLiteral("skip-existing"),
    {},
    {},
    QStringLiteral("leave out pictures whose file exists with their size")};
inline const OptionSpec kKeepIncomplete{
    QStringLiteral("keep-incomplete"),
    {},
    {},
    QStringLiteral("write a picture the source holds only in part")};
// What may be replaced depends on the command. For map it covers an earlier map, but never a
// folder with other files.
inline const OptionSpec kForce{
    QStringLiteral("force"), {}, {}, QStringLiteral("replace an existing file")};
inline const OptionSpec kOutput{QStringLiteral("output"), u'o', QStringLiteral("FILE"),
                                QStringLiteral("write to FILE (\"-\" for stdout)")};
inline const OptionSpec kWholeDevice{
    QStringLiteral("whole-device"),
    {},
    {},
    QStringLiteral("copy every sector of the source, not only the used part")};
// The option that names a ddrescue mapfile; it has nothing to do with the command of the same
// name, which writes a page. The options --retries, --reverse and --skip-incomplete below belong
// to it.
inline const OptionSpec kMap{
    QStringLiteral("map"),
    {},
    QStringLiteral("FILE.map"),
    QStringLiteral("rescue a failing card, keeping a ddrescue mapfile; goes on from it")};
inline const OptionSpec kRetries{
    QStringLiteral("retries"),
    {},
    QStringLiteral("N"),
    QStringLiteral("with --map: read the bad sectors again N times at the end")};
inline const OptionSpec kReverse{
    QStringLiteral("reverse"), {}, {}, QStringLiteral("with --map: read backwards")};
inline const OptionSpec kSkipIncomplete{
    QStringLiteral("skip-incomplete"),
    {},
    {},
    QStringLiteral("with --map: leave out the pictures the rescue did not get whole")};
inline const OptionSpec kAs{
    QStringLiteral("as"), {}, QStringLiteral("FORMAT"), QStringLiteral("the format")};
inline const OptionSpec kLinksTo{
    QStringLiteral("links-to"),
    {},
    QStringLiteral("DIR"),
    QStringLiteral("link each picture to its file in DIR, as extract -C DIR names it")};
// May be given together with --sidecar: one changes the picture itself, the other writes a second
// file beside it.
inline const OptionSpec kGeotag{
    QStringLiteral("geotag"),
    {},
    {},
    QStringLiteral("write the entry's position, height and time into the picture's EXIF")};
inline const OptionSpec kSidecar{
    QStringLiteral("sidecar"),
    {},
    {},
    QStringLiteral("write the same data into PICTURE.xmp beside the picture")};
inline const OptionSpec kCard{QStringLiteral("card"),
                              {},
                              QStringLiteral("SOURCE"),
                              QStringLiteral("the card (an image file or a device) the pictures "
                                             "came from")};
// One zone for all pictures. Without it the zone can differ from picture to picture, as each
// position decides its own.
inline const OptionSpec kTz{
    QStringLiteral("tz"),
    {},
    QStringLiteral("ZONE"),
    QStringLiteral("zone of the local DateTimeOriginal for every picture: a "
                   "name, UTC, +HH:MM or system (default: the zone at "
                   "each picture's position)")};

// Must stay below kDir. It is built from kDir when the program starts, and inline variables are
// set up in the order they are defined, so moved above it this would read an object not yet made.
inline const OptionSpec kLibrary =
    kDir.WithValue(QStringLiteral("LIBRARY"),
                   QStringLiteral("the library: its folders of pictures and its catalog"));
inline const OptionSpec kAlso{QStringLiteral("also"),
                              {},
                              QStringLiteral("BACKUP"),
                              QStringLiteral("write and verify every picture in BACKUP as well")};
inline const OptionSpec kRestore{
    QStringLiteral("restore"),
    {},
    {},
    QStringLiteral("import anew the pictures whose files were removed from the library")};
inline const OptionSpec kList{
    QStringLiteral("list"), {}, {}, QStringLiteral("list the cards the library knows")};
// Switches the place names off altogether, so a --place-radius beside it has nothing to act on.
inline const OptionSpec kNoPlaces{
    QStringLiteral("no-places"),
    {},
    {},
    QStringLiteral("leave out the place names (city, region, country)")};
inline const OptionSpec kPlaceRadius{
    QStringLiteral("place-radius"),
    {},
    QStringLiteral("KM"),
    QStringLiteral("name the nearest place of the country within KM km (default 30)")};

}  // namespace gpscard::cli::opt
