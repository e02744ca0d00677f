/*
 * Writes a ZIP archive front to back into a DocumentOut, without ever seeking back. One entry at a
 * time can be deflated as its bytes arrive, through BeginDeflated, Write and EndDeflated;
 * AddStored writes a whole entry in one call. Each entry is remembered in entries_, from which
 * Finish writes the central directory, so Finish must come last. Errors on the way only set
 * failed_, and Finish reports them.
 */
#include "documents/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace gpscard {

namespace {

// Written low byte first, each signature begins with "PK": 0x04034b50 becomes 50 4b 03 04.
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kDataDescriptor = 0x08074b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// Version 2.0: deflate and data descriptors.
constexpr uint16_t kVersion = 20;
// Bit 3: sizes and CRC follow the data; bit 11: the name is UTF-8.
constexpr uint16_t kFlagDescriptor = 1u << 3;
constexpr uint16_t kFlagUtf8 = 1u << 11;
// Sizes and offsets are kept in 32-bit fields; Finish fails the archive when one is larger.
constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();

// Little-endian fields, as ZIP keeps them.
class Fields {
public:
    // Keeps the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped
    // silently, so range checks belong to the caller.
    Fields& U16(uint64_t v) {
        bytes_.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
        return *this;
    }
    Fields& U32(uint64_t v) { return U16(v & 0xffff).U16((v >> 16) & 0xffff); }
    Fields& Raw(const QByteArray& b) {
        bytes_.append(b);
        return *this;
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

uint32_t Crc(uint32_t crc, const char* data, size_t size) {
    // crc32 takes a length of 32 bits: long entries in pieces.
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data), piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

}  // namespace

struct ZipWriter::Deflater {
    z_stream stream{};
    // True while zlib's state is allocated and deflateEnd is still owed.
    bool open = false;
};

ZipWriter::ZipWriter(DocumentOut& out, const QDateTime& time)
    : out_(out), deflater_(std::make_unique<Deflater>()) {
    const QDateTime utc = time.isValid() ? time.toUTC() : QDateTime::currentDateTimeUtc();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // DOS dates begin in 1980.
    if (date.year() >= 1980 && date.year() <= 2107) {
        // The year since 1980 sits above four bits of month and five of day: 2024-03-05 gives 44 *
        // 512 + 3 * 32 + 5 = 22629.
        dosDate_ =
            static_cast<uint16_t>(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
        // Five bits are left for the seconds, so they are kept in steps of two: 23:30:07 reads
        // back as 23:30:06.
        dosTime_ = static_cast<uint16_t>((clock.hour() << 11) | (clock.minute() << 5) |
                                         (clock.second() / 2));
    } else {
        // Month 1 and day 1 of 1980, as a zero month or day would be no date.
        dosDate_ = (1 << 5) | 1;
    }
}

ZipWriter::~ZipWriter() {
    // Frees the stream when writing stopped between BeginDeflated and EndDeflated, as when
    // WriteKmz returns early.
    if (deflater_->open) deflateEnd(&deflater_->stream);
}

void ZipWriter::Bytes(const char* data, size_t size) {
    out_ << std::string_view(data, size);
    // Entry offsets and the directory's position are taken from this count, so all output has to
    // pass through here.
    written_ += size;
}

// The checksum and sizes of a deflated entry are not yet known when its local header is written;
// the descriptor flag sends readers to the record after the data. In the directory the same fields
// hold the final values.
QByteArray ZipWriter::SharedFields(const Entry& entry) const {
    // The local header and the central directory repeat these, from the
    // flags to the length of the (empty) extra field.
    Fields f;
    f.U16(kFlagUtf8 | (entry.descriptor ? kFlagDescriptor : 0))
        .U16(entry.method)
        .U16(dosTime_)
        .U16(dosDate_)
        .U32(entry.crc)
        .U32(entry.packed)
        .U32(entry.size)
        .U16(static_cast<uint64_t>(entry.name.size()))
        .U16(0);
    return f.Bytes();
}

void ZipWriter::LocalHeader(const Entry& entry) {
    Fields f;
    f.U32(kLocalHeader).U16(kVersion).Raw(SharedFields(entry)).Raw(entry.name);
    Bytes(f.Bytes().constData(), static_cast<size_t>(f.Bytes().size()));
}

void ZipWriter::BeginDeflated(const QString& name) {
    Entry entry;
    entry.name = name.toUtf8();
    entry.method = kDeflated;
    entry.descriptor = true;
    entry.offset = written_;
    LocalHeader(entry);
    // Write, Deflate and EndDeflated work on the last entry, so no other may be added before
    // EndDeflated.
    entries_.push_back(entry);
    // Raw deflate (negative window bits): ZIP has no zlib header.
    deflater_->stream = z_stream{};
    if (deflateInit2(&deflater_->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        // With open still false, later Deflate and EndDeflated calls do nothing, and Finish
        // returns false.
        failed_ = true;
        return;
    }
    deflater_->open = true;
}

void ZipWriter::Deflate(const char* data, size_t size, bool last) {
    if (!deflater_->open) return;
    z_stream& z = deflater_->stream;
    Entry& entry = entries_.back();
    std::array<char, 1 << 16> packed{};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    // Without Z_FINISH, deflate has taken all the input once it leaves room
    // in the output; with it, the stream ends with Z_STREAM_END.
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        const int status = deflate(&z, flush);
        // When the output was filled exactly and no input is left, one more round may make nothing
        // and return Z_BUF_ERROR. That is harmless: the output then has room and the loop ends. So
        // only Z_STREAM_ERROR counts as failure.
        if (status == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        const size_t made = packed.size() - z.avail_out;
        Bytes(packed.data(), made);
        entry.packed += made;
        if (last ? status == Z_STREAM_END : z.avail_out != 0) return;
    }
}

void ZipWriter::Write(const char* data, size_t size) {
    if (entries_.empty() || size == 0) return;
    Entry& entry = entries_.back();
    // Checksum and size are taken from the plain bytes, while Deflate counts the packed ones.
    entry.crc = Crc(entry.crc, data, size);
    entry.size += size;
    // deflate takes a length of 32 bits.
    while (size > 0) {
        const size_t piece = std::min<size_t>(size, size_t{1} << 30);
        Deflate(data, piece, false);
        data += piece;
        size -= piece;
    }
}

void ZipWriter::EndDeflated() {
    if (entries_.empty() || !deflater_->open) return;
    // Ending the stream flushes its last bytes and adds them to entry.packed, so it must come
    // before the descriptor that records the total.
    Deflate(nullptr, 0, true);
    deflateEnd(&deflater_->stream);
    deflater_->open = false;
    const Entry& entry = entries_.back();
    Fields f;
    f.U32(kDataDescriptor).U32(entry.crc).U32(entry.packed).U32(entry.size);
    Bytes(f.Bytes().constData(), static_cast<size_t>(f.Bytes().size()));
}

void ZipWriter::AddStored(const QString& name, const QByteArray& bytes) {
    Entry entry;
    entry.name = name.toUtf8();
    entry.method = kStored;
    // All bytes are at hand, so checksum and sizes go straight into the local header and no
    // descriptor follows.
    entry.crc = Crc(0, bytes.constData(), static_cast<size_t>(bytes.size()));
    entry.size = entry.packed = static_cast<uint64_t>(bytes.size());
    // Taken before LocalHeader moves written_, as the directory must point at the header.
    entry.offset = written_;
    LocalHeader(entry);
    Bytes(bytes.constData(), static_cast<size_t>(bytes.size()));
    entries_.push_back(entry);
}

bool ZipWriter::Finish() {
    const uint64_t directory = written_;
    for (const Entry& entry : entries_) {
        // U32 would record a size of 2^32 + 5 as 5, so such an archive is still written out but
        // reported as failed.
        if (entry.size > kLimit || entry.packed > kLimit || entry.offset > kLimit) failed_ = true;
        Fields f;
        f.U32(kCentralHeader)
            .U16(kVersion | (3u << 8))  // made on Unix
            .U16(kVersion)
            .Raw(SharedFields(entry))
            .U16(0)                        // comment
            .U16(0)                        // disk
            .U16(0)                        // internal attributes
            .U32(uint64_t{0100644} << 16)  // a plain file, rw-r--r--
            .U32(entry.offset)
            .Raw(entry.name);
        Bytes(f.Bytes().constData(), static_cast<size_t>(f.Bytes().size()));
    }
    const uint64_t size = written_ - directory;
    // The entry count has two bytes, which allows 65,535 entries.
    if (entries_.size() > 0xffff || directory > kLimit || size > kLimit) failed_ = true;
    Fields end;
    // After the two disk numbers the count stands twice, for this disk and for the whole archive,
    // which are the same here.
    end.U32(kEndOfDirectory)
        .U16(0)
        .U16(0)
        .U16(entries_.size())
        .U16(entries_.size())
        .U32(size)
        .U32(directory)
        .U16(0);
    Bytes(end.Bytes().constData(), static_cast<size_t>(end.Bytes().size()));
    // Covers the archive alone: a block refused by the sink shows in the DocumentOut's own Finish.
    return !failed_;
}

}  // namespace gpscard
