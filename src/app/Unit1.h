#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/program_state.h"
#include "card/card_reader.h"
#include "card/sector_source.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/services.h"

namespace gpscard {

// A file dialog as the form holds it: a title and a filter; confirming it
// makes the chosen folder the current directory.
struct TFileDialog {
    QString Title;
    QString Filter;
    QString FileName;  // the last confirmed choice
};

using ElementRangeResult = EntryRange;

class TocSectorCache;

// What a loop over entries adds to the steps that RunEntryLoop takes for
// every such loop. Each step may be left empty.
struct EntryLoopSteps {
    // Before the Master-TOC is read afresh.
    std::function<void()> start;
    // Right after Memo1 is emptied, before the progress bar is set up.
    std::function<void()> clear;
    // Whether ProgressBar1 spans the range (0 .. last - first), and goes
    // back to 0 after the loop.
    bool progress = false;
    // Before the first entry.
    std::function<void()> begin;
    // For entry n: before the TOC entry command reads it, and after.
    std::function<void(int64_t n)> beforeEntry;
    std::function<void(int64_t n)> entry;
    // After the last entry, before the stop at the end of the source is
    // reported.
    std::function<void()> finish;
};

// The one window. Its members are the controls under their designer names
// and the command handlers; the shared program state lives in `State`.
class TForm1 : public QWidget, public EventGuard {
public:
    // Every service is required; a missing one throws std::invalid_argument.
    explicit TForm1(const FormServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    ProgramState State;

    // EventGuard: every user event runs through here. Whatever ends a
    // command early is shown once in the error box; devices opened during
    // the event are closed when it ends; widgets are brought up to date.
    void RunUserEvent(const std::function<void()>& action) override;
    // Keeps the status line free of device access problems for the rest of
    // the current user event. The drive search calls it: it tries every
    // drive, most of them unreadable, and reports nothing.
    void SilenceAccessProblems() { accessProblemsSilenced_ = true; }
    // Every pointer is set: the constructor refuses services with a gap.
    const FormServices& Services() const { return services_; }

    // --- Handlers ---------------------------------------------------------
    // Each in app/commands/ (the file named), on the logic of the folder
    // after it; FormCreate and Button5Click in Unit1.cpp.
    void FormCreate();
    void Button2Click();   // Master-TOC lesen        master_toc_command, card/
    void Button3Click();   // TOC-Eintrag lesen       toc_entry_command, card/
    void Button4Click();   // Bilder lesen            picture_extraction_command, card/ pictures/
    void Button5Click();   // Leeren
    void Button6Click();   // TOC-Einträge lesen      toc_listing_command, card_tools/
    void Button7Click();   // GPS-Datensatz auslesen  gps_export_command, track/
    void Button8Click();   // Image erstellen         card_image_creation_command, card_tools/
    void Button9Click();   // Image laden             card_image_handlers, card/
    void Button10Click();  // Image entladen          card_image_handlers, card/
    void Button11Click();  // Automatisch             drive_search_command, card_tools/
    void Button12Click();  // Karte erstellen         map_command, map/
    void DriveComboBox1Change();  // another drive picked    card_image_handlers, card/
    void CheckBox3Click();        // Bildausgabe aktivieren  picture_browser_handlers, pictures/
    void CheckBox6Click();        // Vertikal spiegeln       picture_orientation_handlers, pictures/
    void TrackBar1Change();       // the picture browser     picture_browser_handlers, pictures/
    // A press on the plot: track_plot_handlers, track/.
    void Image2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);

    // --- Routines ---------------------------------------------------------
    // The sector source the commands read: the loaded image in image mode,
    // else the drive selected in DriveComboBox1. Valid until the mode or the
    // selection changes.
    SectorSource& Source();
    // The selected drive, whatever the mode: image creation reads the drive.
    DriveSectorSource& DriveSource();
    // The first and last entry of a loop over entries; sets Edit4.
    ElementRangeResult ElementRange();
    // A loop over the entries of ElementRange: clears the fast-read latch,
    // reads the Master-TOC, empties Memo1, then for every entry runs the TOC
    // entry command and hands Edit4 on to the next, and stops after the
    // first entry wholly past the end of the source, saying so.
    void RunEntryLoop(const EntryLoopSteps& steps);
    void OrientPictureFile();
    void DrawTrackPlot();
    // Runs a file dialog; on confirmation the chosen folder becomes the
    // current directory and the path is returned.
    std::optional<QString> ExecuteOpenDialog(TFileDialog& dialog);
    std::optional<QString> ExecuteSaveDialog(TFileDialog& dialog);

private:
    class UserEventScope;

    ControlContext Context();
    void ShowError(const QString& message);
    void CreateControls();
    void ArrangeStacking();
    void WireHandlers();
    void resizeEvent(QResizeEvent* event) override;

    FormServices services_;
    std::optional<DriveSectorSource> driveSource_;
    UiRefresher refresher_;
    int eventDepth_ = 0;
    bool accessProblemsSilenced_ = false;
    // While RunEntryLoop runs: the TOC sector its entry commands read last.
    TocSectorCache* loopSectors_ = nullptr;

public:
    // --- Controls, in the order the window creates them -------------------
    TLabel Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10;
    TImage Image1;
    TLabel Label11, Label12;
    TImage Image2;
    TLabel Label13, Label14, Label15, Label16, Label17, Label18, Label19;
    TDriveComboBox DriveComboBox1;
    TEdit Edit1, Edit2, Edit3;
    TMemo Memo1;
    TButton Button2, Button3;
    TEdit Edit4, Edit5;
    TButton Button4, Button5, Button6;
    TEdit Edit6, Edit7;
    TCheckBox CheckBox1;
    TProgressBar ProgressBar1;
    TStatusBar StatusBar1;
    TCheckBox CheckBox2;
    TButton Button7;
    TMemo Memo2, Memo3;
    TButton Button8, Button9;
    TEdit Edit8;
    TButton Button10;
    TTrackBar TrackBar1;
    TCheckBox CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7;
    TButton Button11;
    TCheckBox CheckBox8;  // GPS-Daten in Bilder schreiben (geo/)
    TButton Button12;     // Karte erstellen
    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;
};

// Centres a top-level window on its screen.
void CenterOnScreen(QWidget& window);

}  // namespace gpscard
