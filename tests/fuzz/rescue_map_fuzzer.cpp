// Feeds arbitrary text to the rescue map's reader (a ddrescue mapfile, with
// the source identity line among its comments). A map it takes covers its
// size with blocks in order, none empty, no two alike in a row, and reads
// back the same from what it writes; anything else (a crash, a sanitizer
// report, a broken promise below) is a finding.

#include <cstdio>
#include <cstdlib>

#include "card/rescue_identity.h"
#include "card/rescue_map.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "rescue_map_fuzzer: %s\n", what);
    std::abort();
}

void CheckBlocks(const gpscard::RescueMap& map) {
    int64_t end = 0;
    const gpscard::MapBlock* last = nullptr;
    const std::vector<gpscard::MapBlock> blocks = map.AllBlocks();
    for (const gpscard::MapBlock& block : blocks) {
        if (block.pos != end || block.size <= 0) Broken("blocks out of order, or an empty one");
        if (last && last->status == block.status) Broken("two blocks alike in a row");
        end = block.pos + block.size;
        last = &block;
    }
    if (end != map.Size()) Broken("the blocks don't cover the map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gpscard;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const RecordedIdentity recorded = IdentityOfMap(text);
    if (recorded.damaged && recorded.identity) Broken("a damaged identity given");
    QString error;
    const std::optional<RescueMap> map = RescueMap::Parse(text, &error);
    if (!map) {
        if (error.isEmpty()) Broken("refused without a reason");
        return 0;
    }
    CheckBlocks(*map);
    std::vector<QString> heading;
    if (recorded.identity) heading.push_back(IdentityLine(*recorded.identity));
    const QByteArray written = map->Format(heading);
    const std::optional<RescueMap> again = RescueMap::Parse(written, nullptr);
    if (!again) Broken("what it wrote is refused");
    if (again->Format(heading) != written) Broken("what it wrote reads back otherwise");
    const RecordedIdentity back = IdentityOfMap(written);
    if (back.damaged || back.identity.has_value() != recorded.identity.has_value())
        Broken("the identity line does not read back");
    if (back.identity && (back.identity->masterTocSha256 != recorded.identity->masterTocSha256 ||
                          back.identity->serial != recorded.identity->serial))
        Broken("the identity reads back otherwise");
    // Marking and the sums stay within the map.
    RescueMap marked = *map;
    const int64_t half = marked.Size() / 2;
    marked.Mark(half / 2, half, BlockStatus::Finished);
    CheckBlocks(marked);
    if (marked.Missing(0, marked.Size()) != marked.Size() - marked.BytesOf(BlockStatus::Finished))
        Broken("missing and finished bytes don't add up");
    return 0;
}
