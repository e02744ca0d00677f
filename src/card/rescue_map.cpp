/*
 * Keeps the state of each source byte as a sorted set of blocks, and reads and writes it as a
 * mapfile. Between calls the blocks run from 0 to size_ without gaps, none is empty, and no two
 * neighbours share a status. Mark keeps this up by splitting at both edges, replacing what lies
 * between and merging with the neighbours; Parse builds the same form block by block. The queries
 * rely on it and only walk the blocks.
 */
#include "card/rescue_map.h"

#include <QList>
#include <iterator>
#include <limits>

namespace gpscard {
namespace {

bool IsBlockStatus(char c) { return c == '?' || c == '*' || c == '/' || c == '-' || c == '+'; }
// F and G are valid in a status line but have no RescuePhase of their own; Parse turns them into
// Copying.
bool IsPhase(char c) { return IsBlockStatus(c) || c == 'F' || c == 'G'; }

// An integer as C++ writes one: decimal, 0x hexadecimal or 0 octal.
std::optional<int64_t> ParseInteger(const QByteArray& word) {
    // Base 0 lets the prefix choose: "0x200" is 512, "010" is 8. An empty or overflowing word
    // fails, so a field that is absent in Parse is refused too.
    bool ok = false;
    const qlonglong value = word.toLongLong(&ok, 0);
    if (!ok || value < 0) return std::nullopt;
    return int64_t{value};
}

// The line without its comment, split at whitespace.
QList<QByteArray> Words(QByteArray line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A '#' inside a word does not start a comment. A line with nothing left gives one empty
        // word, which Parse looks for to pass it by.
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            line.truncate(i);
            break;
        }
    }
    return line.simplified().split(' ');
}

// The width is a minimum, so larger values just grow longer. Only the digits are put in upper
// case; the "0x" is added afterwards.
QByteArray Hex(int64_t value, int width) {
    return "0x" + QByteArray::number(static_cast<qulonglong>(value), 16)
                      .toUpper()
                      .rightJustified(width, '0');
}

}  // namespace

RescueMap::RescueMap(int64_t size) : size_(size) {
    if (size > 0) blocks_[0] = {0, size, BlockStatus::NonTried};
}

std::optional<RescueMap> RescueMap::Parse(const QByteArray& text, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<RescueMap> {
        if (error) *error = why;
        return std::nullopt;
    };
    RescueMap map;
    bool statusSeen = false;
    int lineNumber = 0;
    for (const QByteArray& line : text.split('\n')) {
        ++lineNumber;
        const QList<QByteArray> words = Words(line);
        if (words.size() == 1 && words[0].isEmpty()) continue;
        const QString where = QStringLiteral("line %1").arg(lineNumber);
        // The first line that is not blank or comment must be the status line; all later ones are
        // blocks. The pass may be absent and is then 1.
        if (!statusSeen) {
            const std::optional<int64_t> pos = ParseInteger(words.value(0));
            bool passOk = words.size() < 3;
            const int pass = words.size() >= 3 ? words[2].toInt(&passOk, 10) : 1;
            if (words.size() < 2 || words.size() > 3 || !pos || words[1].size() != 1 ||
                !IsPhase(words[1][0]) || !passOk || pass < 1)
                return fail(where + QStringLiteral(": no status line"));
            map.currentPos = *pos;
            map.phase = static_cast<RescuePhase>(words[1][0]);
            if (!IsBlockStatus(words[1][0])) map.phase = RescuePhase::Copying;
            map.pass = pass;
            statusSeen = true;
            continue;
        }
        const std::optional<int64_t> pos = ParseInteger(words.value(0));
        const std::optional<int64_t> size = ParseInteger(words.value(1));
        if (words.size() != 3 || !pos || !size || words[2].size() != 1 ||
            !IsBlockStatus(words[2][0]))
            return fail(where + QStringLiteral(": no block"));
        // size_ is the end of the blocks read so far, so this one test refuses gaps, overlaps and
        // a first block that is not at 0.
        if (*pos != map.size_)
            return fail(where + QStringLiteral(": the block does not start where the last ends"));
        // An empty block would take the key that the next block needs.
        if (*size == 0) continue;
        // Subtracting keeps the test itself from overflowing, as pos + size could.
        if (*size > std::numeric_limits<int64_t>::max() - map.size_)
            return fail(where + QStringLiteral(": the block ends past what a file can hold"));
        map.blocks_[*pos] = {*pos, *size, static_cast<BlockStatus>(words[2][0])};
        map.size_ += *size;
        map.MergeAround(*pos);
    }
    if (!statusSeen) return fail(QStringLiteral("no status line"));
    return map;
}

QByteArray RescueMap::Format(const std::vector<QString>& heading) const {
    QByteArray out;
    for (const QString& line : heading) out += "# " + line.toUtf8() + '\n';
    out += "# current_pos  current_status  current_pass\n";
    out += Hex(currentPos, 8) + "     " + char(phase) + "               " +
           QByteArray::number(pass) + '\n';
    out += "#      pos        size  status\n";
    for (const auto& [pos, block] : blocks_)
        out += Hex(pos, 8) + "  " + Hex(block.size, 8) + "  " + char(block.status) + '\n';
    return out;
}

void RescueMap::SplitAt(int64_t pos) {
    if (pos <= 0 || pos >= size_) return;
    // The first block that starts after pos; the one before it holds pos, since the blocks have no
    // gaps.
    auto it = blocks_.upper_bound(pos);
    --it;
    MapBlock& block = it->second;
    if (block.pos == pos) return;
    // Taken before the block is shortened, as its size still gives the old end. Splitting 0..1023
    // at 512 leaves two blocks of 512 bytes.
    const MapBlock rest{pos, block.pos + block.size - pos, block.status};
    block.size = pos - block.pos;
    blocks_[pos] = rest;
}

void RescueMap::MergeAround(int64_t pos) {
    auto it = blocks_.find(pos);
    if (it == blocks_.end()) return;
    if (it != blocks_.begin()) {
        auto before = std::prev(it);
        if (before->second.status == it->second.status) {
            before->second.size += it->second.size;
            blocks_.erase(it);
            // The merged block now starts further back, and the look at the following block has to
            // go on from there.
            it = before;
        }
    }
    auto after = std::next(it);
    if (after != blocks_.end() && after->second.status == it->second.status) {
        it->second.size += after->second.size;
        blocks_.erase(after);
    }
}

void RescueMap::Mark(int64_t pos, int64_t size, BlockStatus status) {
    const int64_t from = std::max<int64_t>(pos, 0);
    const int64_t to = std::min(size_, pos + size);
    if (from >= to) return;
    // With both edges split, whole blocks can be erased. Marking 1024 bytes at 512 in an untried
    // map of 4096 leaves blocks of 512 untried, 1024 marked and 2560 untried. The erased range is
    // filled again at once, so no gap remains.
    SplitAt(from);
    SplitAt(to);
    blocks_.erase(blocks_.lower_bound(from), blocks_.lower_bound(to));
    blocks_[from] = {from, to - from, status};
    MergeAround(from);
}

std::vector<MapBlock> RescueMap::Blocks(BlockStatus status, int64_t pos, int64_t size) const {
    std::vector<MapBlock> found;
    const int64_t end = pos + size;
    // Steps back to the block that holds pos, which may start before it; the cut below trims it to
    // the range asked for.
    auto it = blocks_.upper_bound(pos);
    if (it != blocks_.begin()) --it;
    for (; it != blocks_.end() && it->first < end; ++it) {
        const MapBlock& block = it->second;
        const int64_t from = std::max(block.pos, pos);
        const int64_t to = std::min(block.pos + block.size, end);
        if (block.status == status && from < to) found.push_back({from, to - from, status});
    }
    return found;
}

std::vector<MapBlock> RescueMap::AllBlocks() const {
    std::vector<MapBlock> all;
    for (const auto& [pos, block] : blocks_) all.push_back(block);
    return all;
}

int64_t RescueMap::BytesOf(BlockStatus status) const {
    int64_t bytes = 0;
    for (const auto& [pos, block] : blocks_)
        if (block.status == status) bytes += block.size;
    return bytes;
}

// Neighbours of one status are always merged, so each block counted is a separate area.
int64_t RescueMap::AreasOf(BlockStatus status) const {
    int64_t areas = 0;
    for (const auto& [pos, block] : blocks_)
        if (block.status == status) ++areas;
    return areas;
}

// With a map of 1000 bytes, all finished, asking for 512 bytes at 512 finds 488 finished and gives
// 24 missing. Callers that accept a short last sector must cut the range to Size() first, as
// SectorFinished does.
int64_t RescueMap::Missing(int64_t pos, int64_t size) const {
    int64_t finished = 0;
    for (const MapBlock& block : Blocks(BlockStatus::Finished, pos, size)) finished += block.size;
    // Bytes outside the map were never read either.
    return std::max<int64_t>(size, 0) - finished;
}

}  // namespace gpscard
