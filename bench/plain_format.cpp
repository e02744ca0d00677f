/*
 * Turns the records of a card image into a report, a GPX track, a table and a listing, and writes
 * finished text to a file. ForEachRecord hands a record's bytes to a lambda, which adds them
 * through an Out to strings the caller owns. Report serves both the export and the listing. In the
 * export it has to run before Point, since the report keeps the platform's decimal separator while
 * GPX and table need a dot.
 */
#include "plain_format.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "harness.h"
#include "image_records.h"
#include "platform/core/number_text.h"

namespace gpscard::bench {
namespace {

// Appends to one std::string without per-piece allocations.
class Out {
public:
    explicit Out(std::string& text) : text_(text) {}
    Out& operator<<(const char* text) {
        text_.append(text);
        return *this;
    }
    Out& Int(int64_t value) {
        char buf[24];
        text_.append(buf, static_cast<size_t>(std::to_chars(buf, buf + 24, value).ptr - buf));
        return *this;
    }
    // Bytes up to 16, without the zero bytes.
    Out& Name(const uint8_t* bytes) {
        for (int i = 0; i < 16; ++i)
            if (bytes[i] != 0) text_.push_back(static_cast<char>(bytes[i]));
        return *this;
    }
    Out& Raw(const char* text, size_t size) {
        text_.append(text, size);
        return *this;
    }
    Out& End() { return *this << "\r\n"; }

private:
    std::string& text_;
};

// The general format: 15 significant digits, rounded first to 18 and then
// half away from zero; trailing zeros dropped; scientific below 1E-4 and
// from 1E15 on.
size_t GeneralFormat(double value, char separator, char* out) {
    char* const start = out;
    if (std::isnan(value)) return std::strcpy(out, "NAN"), 3;
    if (std::isinf(value)) return std::strcpy(out, value < 0 ? "-INF" : "INF"), value < 0 ? 4 : 3;
    if (value == 0.0) return *out = '0', 1;
    char sci[32];
    // Gives one digit at index 0, 17 more from index 2, the 'e' at 19 and the exponent's sign at
    // 20. The fixed indexes below rest on this precision.
    const char* sciEnd =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 17)
            .ptr;
    int exponent = 0;
    // from_chars takes a minus but no plus, so a plus has to be skipped.
    std::from_chars(sci + 20 + (sci[20] == '+'), sciEnd, exponent);
    char digits[16];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 15);
    // The 16th digit decides, and nines carry to the left. 999999999999999.875 has 15 nines and
    // then an 8: the digits become 1 and zeros, and the exponent goes from 14 to 15, which gives
    // 1E15. So the carry has to come before the choice of notation.
    if (digits[15] >= '5') {
        int i = 14;
        for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
        if (i < 0) {
            digits[0] = '1';
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    int n = 15;
    while (n > 1 && digits[n - 1] == '0') --n;
    if (value < 0) *out++ = '-';
    if (exponent < -4 || exponent >= 15) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = separator;
            std::memcpy(out, digits + 1, static_cast<size_t>(n - 1));
            out += n - 1;
        }
        *out++ = 'E';
        out = std::to_chars(out, out + 8, exponent).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = separator;
        // For 0.05 the exponent is -2: one zero follows the separator, then the digit 5.
        for (int i = exponent + 1; i < 0; ++i) *out++ = '0';
        std::memcpy(out, digits, static_cast<size_t>(n));
        out += n;
    } else {
        // Runs until both the whole part and the digits are out. 48.5 (exponent 1, digits 485)
        // gets its separator before the third digit; 1500 (exponent 3, digits 15) gets two zeros
        // and no separator.
        for (int i = 0; i <= exponent || i < n; ++i) {
            if (i == exponent + 1) *out++ = separator;
            *out++ = i < n ? digits[i] : '0';
        }
    }
    return static_cast<size_t>(out - start);
}

// The length is kept because GeneralFormat puts no zero byte after its digits; 22 characters are
// the most it makes.
struct Floats {
    char text[32];
    size_t size;
};

// The ten report lines of a record, with its float texts kept for reuse.
void Report(Out& out, const uint8_t* r, Floats (&floats)[3], char separator) {
    for (int k = 0; k < 3; ++k)
        floats[k].size = GeneralFormat(F32(r + 38 + 4 * k), separator, floats[k].text);
    out << "Ordnername: ";
    out.Name(r).End() << "Dateiname: ";
    out.Name(r + 16).End() << "Datum: ";
    out.Int(r[32]) << "/";
    out.Int(r[33]) << "/";
    out.Int(r[34]).End() << "Zeit: ";
    out.Int(r[35]) << ":";
    out.Int(r[36]) << ":";
    out.Int(r[37]).End() << "Position Nord ";
    out.Raw(floats[0].text, floats[0].size) << "\xB0";
    out.End() << "Position Ost: ";
    out.Raw(floats[1].text, floats[1].size) << "\xB0";
    out.End() << "Hoehe: ";
    out.Raw(floats[2].text, floats[2].size) << " m";
    out.End() << "Dateianfang ";
    out.Int(I32(r + 50)) << " Sektor";
    out.End() << "Dateiende ";
    out.Int(I32(r + 54)) << " Sektor";
    out.End() << "Dateiende Segment ";
    out.Int(I32(r + 58)) << " Byte";
    out.End();
}

void Point(char* text, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (text[i] == ',') text[i] = '.';
}

}  // namespace

void FormatTrackPlainly(const QByteArray& image, PlainTrack& track) {
    const char separator = DecimalSeparator();
    track.report.clear();
    track.gpx.clear();
    track.table.clear();
    Out report(track.report), gpx(track.gpx), table(track.table);
    gpx << "<gpx>\r\n<trk>\r\n<name>Morvanto</name>\r\n<trkseg>\r\n";
    ForEachRecord(image, [&](int32_t, const uint8_t* r) {
        Floats floats[3];
        Report(report, r, floats, separator);
        char folder[16];
        size_t folderSize = 0;
        for (int i = 0; i < 16; ++i)
            if (r[i] != 0) folder[folderSize++] = static_cast<char>(r[i]);
        // Such an entry stands in the report only, already written above. The name has to be just
        // these four letters once its zero bytes are gone.
        if (folderSize == 4 && std::memcmp(folder, "INIT", 4) == 0) return;
        // Put as a negation so that NaN is left out too.
        if (!(F32(r + 42) > 0.0)) return;
        const double altitude = F32(r + 46);
        // The bound is 2 to the 63rd; converting anything beyond it to int64_t would be undefined.
        // The throw leaves `track` filled up to this record's report.
        if (!std::isfinite(altitude) || std::fabs(altitude) >= 9.2233720368547758e18)
            throw BenchError(QStringLiteral("altitude out of range"));
        Point(floats[0].text, floats[0].size);
        Point(floats[1].text, floats[1].size);
        // Cuts toward zero: 512.9 becomes 512 and -3.7 becomes -3.
        const auto metres = static_cast<int64_t>(altitude);
        gpx << "<trkpt lat=\"";
        gpx.Raw(floats[0].text, floats[0].size) << "\" lon=\"";
        gpx.Raw(floats[1].text, floats[1].size) << "\">\r\n<ele>";
        gpx.Int(metres) << "</ele>\r\n</trkpt>\r\n";
        // Adds one hour whatever the date, wrapping at midnight: 23 becomes 00.
        const int hour = (r[35] + 1) % 24, minute = r[36];
        if (hour < 10) table << "0";
        table.Int(hour);
        if (minute < 10) table << "0";
        table.Int(minute) << "   ";
        table.Raw(floats[0].text, floats[0].size) << "   ";
        table.Raw(floats[1].text, floats[1].size) << "   ";
        table.Int(metres).End();
    });
    gpx << "</trkseg>\r\n</trk>\r\n</gpx>\r\n";
}

void FormatListingPlainly(const QByteArray& image, std::string& text) {
    const char separator = DecimalSeparator();
    text.clear();
    Out out(text);
    ForEachRecord(image, [&](int32_t n, const uint8_t* r) {
        Floats floats[3];
        out << "TOC-Eintrag: ";
        out.Int(n).End();
        Report(out, r, floats, separator);
        // Report has already ended its last line, so these make two empty lines.
        out.End().End();
    });
}

void WriteInOneGo(const std::string& bytes, const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw BenchError(QStringLiteral("cannot create ") + path);
    // A short count, or -1 on error, isn't tried again but throws below, after the descriptor is
    // closed, so that it doesn't leak.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size()))
        throw BenchError(QStringLiteral("short write of ") + path);
}

}  // namespace gpscard::bench
