// "Image laden" of a file shorter than the card its tables describe.

#include <QString>

#include "card_tools/tool_cards.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;
using fixtures::FixtureEntry;

// Both numbers are byte counts: `held` is what the file has and fills %1, `card` is what the
// tables call for and fills %2.
QString ShortText(int held, int card) {
    return QString::fromUtf8(
               "Image ist kürzer als die Karte (%1 von %2 Bytes) - es ist wohl "
               "unvollständig.")
        .arg(held)
        .arg(card);
}

// One image to load and the exact text the status line must show afterwards. An empty `status` is
// compared as well, so such a case fails if the program says anything.
struct ShortCase {
    const char* name;
    QByteArray image;
    QString status;  // empty: nothing said
};

class ShortImageTest : public FormTest {};

TEST_F(ShortImageTest, TheStatusLineSaysWhenTheImageEndsBeforeTheCard) {
    // ThreeEntryCard: 60 sectors, its last file and UsedBytes end at byte 20779.
    const QByteArray card = ThreeEntryCard().Build();
    // The range runs backwards, from sector 9 to sector 8. Its case also sets UsedBytes to 0, so
    // neither value gives a size to measure the file against.
    FixtureEntry backwards = NumberedEntry(1);
    backwards.startSector = 9;
    backwards.endSector = 8;
    backwards.endSegmentBytes = 100;
    // The larger end counts: UsedBytes 25000 beats the last file's end at 20779, but 40000 is
    // passed over because it exceeds the VolumeSize of 30000. At 1100 bytes entry 3's record isn't
    // whole in the file, so nothing is said, while 1536 bytes hold it.
    const ShortCase cases[] = {
        {"the whole card", card, {}},
        {"an image the program made", card.left(kThreeEntryImageSize), {}},
        {"cut inside the last file", card.left(20000), ShortText(20000, kThreeEntryImageSize)},
        {"cut after the TOC", card.left(3 * 512), ShortText(1536, kThreeEntryImageSize)},
        {"cut inside the last entry's record", card.left(1100), {}},
        {"UsedBytes past the last file", ThreeEntryCard().UsedBytes(25000).Build().left(20779),
         ShortText(20779, 25000)},
        {"UsedBytes above VolumeSize",
         ThreeEntryCard().UsedBytes(40000).VolumeSize(30000).Build().left(20779),
         {}},
        {"more entries than the file holds", ThreeEntryCard().EntryCount(1000000).Build(), {}},
        {"a last entry that ends before it starts",
         CardImageBuilder().Add(backwards).UsedBytes(0).MinimumSectors(4).Build(),
         {}},
        {"an empty file", QByteArray(), {}},
    };
    int file = 0;
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form starts with an empty status line, so a message from the case before can't
        // pass for this one's.
        form.reset();
        TForm1& f = Form();
        LoadImage(WriteFile(QStringLiteral("karte%1.img").arg(++file), c.image));
        EXPECT_TRUE(f.State.ImageMode);  // loaded all the same
        EXPECT_EQ(f.StatusBar1.SimpleText(), c.status);
    }
}

}  // namespace
}  // namespace gpscard::testing
