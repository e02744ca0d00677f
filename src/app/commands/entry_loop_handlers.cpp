// The skeleton every loop over entries shares: "Bilder lesen",
// "TOC-Einträge lesen" and "GPS-Datensatz auslesen".
#include "app/Unit1.h"
#include "app/card_report.h"
#include "card/source_end.h"
#include "card/toc_sector_cache.h"

namespace gpscard {
namespace {

void Run(const std::function<void()>& step) {
    if (step) step();
}

void Run(const std::function<void(int64_t)>& step, int64_t n) {
    if (step) step(n);
}

// Hands the loop's sector cache to the entry commands for as long as the
// loop runs, however it ends.
class LoopSectorsScope {
public:
    LoopSectorsScope(TocSectorCache*& slot, TocSectorCache& cache) : slot_(slot), previous_(slot) {
        slot_ = &cache;
    }
    ~LoopSectorsScope() { slot_ = previous_; }
    LoopSectorsScope(const LoopSectorsScope&) = delete;
    LoopSectorsScope& operator=(const LoopSectorsScope&) = delete;

private:
    TocSectorCache*& slot_;
    TocSectorCache* previous_;
};

}  // namespace

void TForm1::RunEntryLoop(const EntryLoopSteps& steps) {
    // A fresh Master-TOC read; it sets the latch again, so the reads inside
    // the entry commands below return at once.
    State.FastReadLatch = false;
    Run(steps.start);
    Button2.Click();
    const ElementRangeResult range = ElementRange();
    Memo1.Clear();
    Run(steps.clear);
    if (steps.progress) {
        // A range of no entries gives a maximum of -1, which the bar refuses:
        // the command ends here.
        ProgressBar1.SetMin(0);
        ProgressBar1.SetMax(range.Span());
        ProgressBar1.SetPosition(0);
    }
    Run(steps.begin);

    EntryLoopEnd end(Source());
    TocSectorCache sectors(range.last);
    const LoopSectorsScope sectorsScope(loopSectors_, sectors);
    // 64-bit so that the step past a last entry of 2^31 - 1 cannot wrap.
    for (int64_t n = range.first; n <= range.last && end.Reaches(n); ++n) {
        Run(steps.beforeEntry, n);
        Button3.Click();  // decodes the entry named by Edit4, which holds n
        Run(steps.entry, n);
        Edit4.SetNumber(n + 1);
    }

    Run(steps.finish);
    if (steps.progress) ProgressBar1.SetPosition(0);
    if (const std::optional<int64_t> stop = end.StoppedAt())
        StatusBar1.SetSimpleText(EntriesPastEndText(*stop));
}

}  // namespace gpscard
