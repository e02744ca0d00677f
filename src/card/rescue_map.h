#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace gpscard {

// What a rescue knows of each byte of the source, in GNU ddrescue's mapfile
// format, so that ddrescuelog reads it and ddrescue can go on from it:
//
//   # comment lines
//   0x00120000     ?               1          current position, status, pass
//   0x00000000  0x00117000  +                 blocks: position, size, status
//   0x00117000  0x00000200  -
//
// The blocks are contiguous and cover the source from byte 0 on.
enum class BlockStatus : char {
    NonTried = '?',
    NonTrimmed = '*',
    NonScraped = '/',
    BadSector = '-',
    Finished = '+',
};

// The phase the status line names.
enum class RescuePhase : char {
    Copying = '?',
    Trimming = '*',
    Scraping = '/',
    Retrying = '-',
    Finished = '+',
};

struct MapBlock {
    int64_t pos = 0;
    int64_t size = 0;
    BlockStatus status = BlockStatus::NonTried;
};

class RescueMap {
public:
    // A source of `size` bytes, none of them tried.
    explicit RescueMap(int64_t size);

    // The map in `text`; nothing, with the reason in `error`, when it is no
    // mapfile or its blocks leave gaps, overlap or don't start at 0.
    static std::optional<RescueMap> Parse(const QByteArray& text, QString* error);
    // The mapfile, after the comment lines in `heading` (each without "# ").
    QByteArray Format(const std::vector<QString>& heading) const;

    // The bytes the map covers.
    int64_t Size() const { return size_; }
    // Sets bytes pos .. pos + size - 1 (cut to the map) to `status`.
    void Mark(int64_t pos, int64_t size, BlockStatus status);
    // The blocks of `status` within pos .. pos + size - 1, cut to it, in order.
    std::vector<MapBlock> Blocks(BlockStatus status, int64_t pos, int64_t size) const;
    std::vector<MapBlock> AllBlocks() const;
    // Bytes of `status`, and in how many blocks.
    int64_t BytesOf(BlockStatus status) const;
    int64_t AreasOf(BlockStatus status) const;
    // Bytes within pos .. pos + size - 1 that are not finished.
    int64_t Missing(int64_t pos, int64_t size) const;

    int64_t currentPos = 0;
    RescuePhase phase = RescuePhase::Copying;
    int pass = 1;

private:
    RescueMap() = default;
    // Splits the block holding `pos` so that a block starts there.
    void SplitAt(int64_t pos);
    void MergeAround(int64_t pos);

    int64_t size_ = 0;
    std::map<int64_t, MapBlock> blocks_;  // by position
};

}  // namespace gpscard
