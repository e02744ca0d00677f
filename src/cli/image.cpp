// image: a card image file, with the extent and the handling of unreadable
// sectors of the window's "Image erstellen".
#include <algorithm>

#include "card/card_layout.h"
#include "card/card_reader.h"
#include "card_tools/image_copy.h"
#include "cli/card_source.h"
#include "cli/commands.h"
#include "cli/destination.h"
#include "cli/exit_codes.h"
#include "cli/image_rescue.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/rescue_files.h"
#include "cli/sector_numbers.h"

namespace gpscard::cli {
namespace {

// The sectors the image holds: 1 to `last`, the last one up to `lastBytes`.
struct ImageExtent {
    // Counted from 1, so it is also the number of sectors in the image; 0 means no extent has been
    // worked out yet.
    int64_t last = 0;
    size_t lastBytes = kSectorSize;
};

// Ends the command when the size is unknown or zero, so callers get an extent of at least one
// sector.
ImageExtent WholeExtent(OpenedCard& card, const Messages& messages) {
    const std::optional<int64_t> bytes = card.reader->Source().ByteCount();
    if (!bytes || *bytes <= 0)
        messages.Fail(QStringLiteral("the size of the source can't be told"));
    ImageExtent extent;
    // Rounds up so that a partial sector at the end is included: 1025 bytes give (1025 + 511) /
    // 512 = 3 sectors, the third holding a single byte.
    extent.last = (*bytes + kSectorSize - 1) / kSectorSize;
    extent.lastBytes = card.reader->Source().BytesHeld(extent.last);
    return extent;
}

// The used part of the card: up to the end of the last entry's file. When
// that entry's record can't be read, where the used part ends is unknown:
// the image then holds the whole source rather than nothing, and says so.
ImageExtent UsedExtent(OpenedCard& card, const Messages& messages, int& problems) {
    bool read = false;
    // Entries are numbered from 1, so the entry count is also the number of the last entry.
    const TocEntry last = ReadTocEntry(card.reader->Source(), card.toc.EntryCount, &read);
    if (!read) {
        messages.Say(
            QStringLiteral("entry_unreadable: the record of the last entry (%1, TOC sector "
                           "%2) could not be read; the image holds the whole source")
                .arg(card.toc.EntryCount)
                .arg(DeviceSector(LocateEntry(card.toc.EntryCount).sector)));
        // Counted although the copy goes on, so the command ends with kExitProblems even if every
        // sector is then read.
        ++problems;
        return WholeExtent(card, messages);
    }
    ImageExtent extent;
    // EndSector counts from 0 and the extent from 1: a file ending at sector 99 gives last = 100.
    // Widening before the addition keeps the largest 32-bit value from overflowing.
    extent.last = int64_t{last.EndSector} + 1;
    // Below 2 the last sector holds none of the file; the floor keeps the
    // byte index within 32 bits.
    extent.lastBytes = LastSectorBytes(std::max(last.EndSegmentBytes, 1) - 2);
    // Reached when EndSector is negative: -1 gives last = 0, which would leave nothing to copy.
    if (extent.last < 1)
        messages.Fail(QStringLiteral("the last entry (%1) is damaged: its file ends at sector %2")
                          .arg(card.toc.EntryCount)
                          .arg(last.EndSector));
    return extent;
}

// The copy goes to the destination, its progress to the progress line; an
// interrupt ends it before the next read.
class DestinationSink : public CopySink {
public:
    // The clock starts here, so the sink is to be built right before the copy; time spent between
    // the two would lower the rate shown.
    DestinationSink(CommandContext& context, Destination& out, int64_t last)
        : context_(context), out_(out), last_(last) {
        started_.start();
    }

    bool Bytes(const CopyPiece& piece) override {
        // Wraps the piece's memory without copying it, so chunk_ is valid only as long as the
        // piece is, and must not be used after this call.
        chunk_.setRawData(reinterpret_cast<const char*>(piece.data),
                          static_cast<qsizetype>(piece.size));
        if (!out_.Write(chunk_)) {
            // The flag keeps the cause: RunImage sees from it that the copy ended on a failed
            // write and not at the end of the source.
            writeFailed_ = true;
            return false;
        }
        bytes_ += static_cast<int64_t>(piece.size);
        // The last sector of this piece, counted from 1: a piece of 128 sectors starting at 129
        // gives 256.
        const int64_t done = piece.first + piece.sectors - 1;
        // As dd status=progress: bytes, time, rate; and the time left.
        const double seconds = std::max(static_cast<double>(started_.elapsed()) / 1000.0, 1e-3);
        // The average since the start, not the current speed, so a slow stretch of bad sectors
        // changes it gradually.
        const double rate = static_cast<double>(bytes_) / seconds;
        // The remaining sectors at the average rate: 1000 sectors left at 512000 bytes per second
        // make 1 second. The last sector counts as full here, which hardly matters for an
        // estimate.
        const double left = rate > 0 ? static_cast<double>(last_ - done) * kSectorSize / rate : 0.0;
        const int64_t percent = last_ > 0 ? done * 100 / last_ : 100;
        const QString perSecond = SiBytes(static_cast<int64_t>(rate)) + QStringLiteral("/s");
        const QString timeLeft = DurationText(left) + QStringLiteral(" left");
        // The same state in three wordings, from the longest to the shortest; the last argument is
        // true once the final sector has been written.
        context_.progress.Show(
            QStringList{QStringLiteral("image: %1 of %2 sectors (%3%), %4 bytes in %5 s, %6, %7")
                            .arg(done)
                            .arg(last_)
                            .arg(percent)
                            .arg(bytes_)
                            .arg(seconds, 0, 'f', 1)
                            .arg(perSecond, timeLeft),
                        QStringLiteral("image: %1 of %2 sectors (%3%), %4, %5")
                            .arg(done)
                            .arg(last_)
                            .arg(percent)
                            .arg(perSecond, timeLeft),
                        QStringLiteral("image: %1%, %2, %3").arg(percent).arg(perSecond, timeLeft)},
            done >= last_);
        return true;
    }
    // Single problems are dropped on purpose: RunImage tells the totals from the CopyResult once
    // the copy is over.
    void Problem(const CopyProblem&) override {}
    bool ReadStarts() override {
        // Remembered, because RunImage must tell an interrupt from a copy that ran to its end.
        stopped_ = Interrupted();
        return !stopped_;
    }
    bool WriteFailed() const { return writeFailed_; }
    bool Stopped() const { return stopped_; }

private:
    CommandContext& context_;
    Destination& out_;
    int64_t last_;
    QByteArray chunk_;
    QElapsedTimer started_;
    int64_t bytes_ = 0;
    bool writeFailed_ = false;
    bool stopped_ = false;
};

int RunImage(CommandContext& context) {
    // With --map nothing below applies: the rescue checks its own options and opens the card
    // itself.
    if (context.line.Has(opt::kMap)) return RunImageRescue(context);
    // These options are declared for the command as a whole, so the parser accepts them without
    // --map; they are refused here rather than silently ignored.
    for (const OptionSpec* withMap : {&opt::kRetries, &opt::kReverse, &opt::kJson})
        if (context.line.Has(*withMap))
            context.messages.FailUsage(
                QStringLiteral("--%1 goes with --map").arg(withMap->longName),
                QStringLiteral("image"));
    if (!context.line.Has(opt::kOutput))
        context.messages.FailPlain(QStringLiteral("'image' needs -o FILE.img (or -o - for stdout)"),
                                   kExitUsage);
    const std::unique_ptr<OpenedCard> opened = OpenCard(context);
    OpenedCard& card = *opened;
    int problems = 0;
    // Worked out before the destination is opened, so a source of unknown size or a damaged last
    // entry ends the command while the output is still untouched.
    const ImageExtent extent = context.line.Has(opt::kWholeDevice)
                                   ? WholeExtent(card, context.messages)
                                   : UsedExtent(card, context.messages, problems);
    const std::unique_ptr<Destination> out = Destination::Open(context, OutputFile::Sync::Yes);

    DestinationSink sink(context, *out, extent.last);
    const CopyResult result = CopySectors(card.reader->Source(), {1, extent.last, extent.lastBytes},
                                          ImageCopyPolicy(), sink);
    context.progress.Clear();
    // Must come before the next test, which calls Finish: an interrupted copy is not to be
    // finished as if it were complete.
    if (sink.Stopped()) throw CommandExit{kExitInterrupted};
    // After a failed write Finish is not called at all; a failure in Finish itself is told the
    // same way.
    if (sink.WriteFailed() || !out->Finish())
        context.messages.Fail(
            QStringLiteral("cannot write %1 (disk full?); removed").arg(out->Name()));
    // Uses what was copied and not the extent asked for, as the source may end earlier. 1000
    // sectors are told as "sectors 0 to 999".
    context.messages.Say(QStringLiteral("wrote %1: sectors 0 to %2, %3 bytes")
                             .arg(out->Name())
                             .arg(result.sectors - 1)
                             .arg(result.bytes));
    if (result.unreadable > 0) {
        context.messages.Say(
            QStringLiteral("sector_unreadable: %1 sectors could not be read; written as zeros")
                .arg(result.unreadable));
        // One problem however many sectors failed; only whether the total is above 0 matters for
        // the exit status.
        ++problems;
    }
    if (result.leftOutFrom) {
        // The sector number counts from 1 inside the program and is converted to the numbering
        // from 0 that messages use.
        context.messages.Say(QStringLiteral("beyond_end: sectors from %1 on lie past the end of "
                                            "the source and are missing from the image")
                                 .arg(DeviceSector(*result.leftOutFrom)));
        ++problems;
    }
    return problems > 0 ? kExitProblems : kExitDone;
}

}  // namespace

// --output and --json are shared options given their own value name or help text for this command.
// --map, --retries and --reverse are listed here although RunImageRescue handles them.
Command ImageCommand() {
    return Command{
        QStringLiteral("image"),
        QStringLiteral("copy the card into an image file"),
        QStringLiteral("-o FILE.img"),
        QStringLiteral("SOURCE"),
        QStringLiteral(
            "Copies the used part of the card, from sector 0 to the end of the last entry's\n"
            "file (the whole source when that entry's record can't be read), into FILE.img,\n"
            "which every command reads in place of the card (-o - writes it to stdout). A\n"
            "sector that can't be read is written as zeros, and the copy ends where the\n"
            "source ends; both are told on stderr (exit status 3). A summary, and on a\n"
            "terminal a progress line with the rate and the time left, go to stderr.\n"
            "With --map, a failing card is rescued as GNU ddrescue rescues a disk, and\n"
            "FILE.map, in ddrescue's mapfile format, tells which bytes are rescued (+), bad\n"
            "(-), or not yet tried (?, *, /). The Master-TOC and the TOC come first, then the\n"
            "pictures in card order, then the rest; large runs first, stepping past what\n"
            "fails, then the failed runs' edges and what is left, sector by sector, then\n"
            "--retries passes over the bad sectors. The map is saved every few seconds, at\n"
            "each phase and when stopped (Ctrl-C, SIGTERM, SIGHUP); the same command goes\n"
            "on where it stopped, writing only what is not yet rescued into FILE.img, which\n"
            "is never cut. A map of another card or image is refused. The entries not\n"
            "rescued whole go to stdout, with the bytes missing of each (exit status 3).\n"
            "Sectors are named from 0, as the card's records and ddrescuelog -b512 name\n"
            "them: sector s is the 512 bytes at offset s * 512."),
        {opt::kOutput.WithValue(QStringLiteral("FILE.img"),
                                QStringLiteral("write to FILE.img (\"-\" for stdout)")),
         opt::kWholeDevice, opt::kForce, opt::kMap, opt::kRetries, opt::kReverse,
         opt::kJson.WithValue({}, QStringLiteral("with --map: the lost entries as JSON lines"))},
        SourceUse::Required,
        RunImage,
    };
}

}  // namespace gpscard::cli
