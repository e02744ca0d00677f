#pragma once

#include <QApplication>
#include <QString>
#include <vector>

#include "harness.h"
#include "inputs.h"
#include "io_floors.h"

namespace gpscard::bench {

struct BenchConfig {
    Inputs inputs;
    QString workDir;  // each case works in a fresh folder below it
    QString device;   // what "Image erstellen" reads; the pictures card when empty
    QString self;     // this program, for the cases measured in a child process
    int repeats = 7;
};

// A fresh, empty folder below the work folder, made the current directory
// while it lives (the form writes its files there); removed afterwards.
class CaseFolder {
public:
    CaseFolder(const BenchConfig& config, const QString& name);
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;
    // Makes the folder the current directory again (two cases' folders may
    // take turns).
    void Enter() const;
    QString Path(const QString& file) const;
    // Removes the files of the folder matching a wildcard pattern.
    void Remove(const QString& pattern) const;
    QStringList Files(const QString& pattern) const;

private:
    QString path_;
    QString previous_;
};

// Throws unless the files of the folder matching `pattern` hold the pictures
// of the image, in order, byte for byte.
void ExpectPictures(const CaseFolder& folder, const QString& pattern, const QByteArray& image,
                    const std::vector<PictureRange>& pictures);

std::vector<ResultLine> PictureExtractionCase(const BenchConfig& config);
std::vector<ResultLine> ImageCreationCase(const BenchConfig& config);
std::vector<ResultLine> StatusTextCase(const BenchConfig& config);
std::vector<ResultLine> ImageLoadCase(const BenchConfig& config);
std::vector<ResultLine> GpsExportCase(const BenchConfig& config);
std::vector<ResultLine> TocListingCase(const BenchConfig& config);
std::vector<ResultLine> OrientationCase(const BenchConfig& config);
std::vector<ResultLine> BrowserStepCase(const BenchConfig& config);
std::vector<ResultLine> GeotagExtractionCase(const BenchConfig& config);
std::vector<ResultLine> SpreadExtractionCase(const BenchConfig& config);
std::vector<ResultLine> PhotoBrowserCase(const BenchConfig& config);
std::vector<ResultLine> CliExtractCase(const BenchConfig& config);
std::vector<ResultLine> CliImageCase(const BenchConfig& config);
std::vector<ResultLine> CliListGrowthCase(const BenchConfig& config);
std::vector<ResultLine> CliMemoryCase(const BenchConfig& config);
std::vector<ResultLine> CliDocumentsCase(const BenchConfig& config);
std::vector<ResultLine> ImportCase(const BenchConfig& config);
std::vector<ResultLine> ZoneLookupCase(const BenchConfig& config);
std::vector<ResultLine> LocalTimeCase(const BenchConfig& config);
std::vector<ResultLine> PlaceLookupCase(const BenchConfig& config);
std::vector<ResultLine> MapCase(const BenchConfig& config);
std::vector<ResultLine> WindowStartCase(const BenchConfig& config);

// The child-process halves of ImageLoadCase: one "Image laden", or the
// floor's reading of the whole file, of `path`; print their time and memory
// on stdout.
int ProbeImageLoad(const QString& path);
// The child-process halves of WindowStartCase: the program's window started
// as its main starts it, or a plain window of the controls listed in
// `controls`; each shown and painted once, then ended.
int ProbeWindowStart(QApplication& app);
int ProbePlainWindow(const QString& controls);
// The child-process half of GpsMemoryCase: one "GPS-Datensatz auslesen" of
// the card image at `path`; prints its time, its peak memory above the
// resident size before it, the report's bytes and all memos' bytes.
std::vector<ResultLine> GpsMemoryCase(const BenchConfig& config);
int ProbeGpsExport(const QString& path);

}  // namespace gpscard::bench
