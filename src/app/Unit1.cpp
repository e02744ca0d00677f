/*
 * Runs the one window: it builds the controls, ties them to the command handlers, and gives each
 * user event a common start and end. An event goes through RunUserEvent, where a UserEventScope
 * counts nesting and holds one device session for the outermost event, while exceptions end up in
 * the error box. Commands get their sectors from Source(), which picks the loaded image or the
 * selected drive, and the drive's source is kept until another drive is selected. The file dialogs
 * share one last step that makes the path absolute and changes the current directory.
 */
#include "app/Unit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <new>
#include <stdexcept>

#include "card/sector_source.h"
#include "platform/core/drive_list.h"
#include "platform/core/number_text.h"
#include "platform/core/platform_error.h"
#include "platform/core/raw_device.h"

namespace gpscard {

ProgramState::ProgramState() = default;
ProgramState::~ProgramState() = default;

namespace {

const QByteArrayList kNoLines;

// The form uses every service without asking whether it is there.
const FormServices& Required(const FormServices& services) {
    // Runs while services_ is being initialised, ahead of every control, so a gap ends
    // construction before any control exists.
    if (!services.dialogs || !services.errorBox || !services.ticks || !services.drives ||
        !services.device)
        throw std::invalid_argument("TForm1 needs every one of its services");
    return services;
}

}  // namespace

// The members are built in the order Unit1.h declares them, whatever the order of this list.
// services_ and refresher_ stand before the controls there, and must stay there: Context() hands
// out the address of refresher_ to each control as it is built.
TForm1::TForm1(const FormServices& services, QWidget* parent)
    : QWidget(parent),
      services_(Required(services)),
      Label1(Context(), QStringLiteral("Startsektor")),
      Label2(Context(), QStringLiteral("Endsektor")),
      Label3(Context(), QStringLiteral("Dateiname")),
      Label4(Context(), QStringLiteral("TOC-Nummer")),
      Label5(Context(), QStringLiteral("Segmentende")),
      Label6(Context(), QStringLiteral(".jpg")),
      Label7(Context(), QStringLiteral("Von Element")),
      Label8(Context(), QStringLiteral("bis Element")),
      Label9(Context(), QStringLiteral("Gegenwärtig geladenes Image")),
      Label10(Context(), QStringLiteral("Frame")),
      Image1(Context(), true),
      Label11(Context(), QString()),
      Label12(Context(), QString()),
      Image2(Context(), false),
      Label13(Context(), QStringLiteral("Ost /°")),
      Label14(Context(), QStringLiteral("Nord /°")),
      Label15(Context(), QString()),
      Label16(Context(), QString()),
      Label17(Context(), QString()),
      Label18(Context(), QString()),
      Label19(Context(), QString()),
      DriveComboBox1(Context()),
      Edit1(Context(), QStringLiteral("1")),
      Edit2(Context(), QStringLiteral("10")),
      Edit3(Context(), QStringLiteral("Inhalt")),
      Memo1(Context(), kNoLines),
      Button2(Context(), QStringLiteral("Master-TOC lesen")),
      Button3(Context(), QStringLiteral("TOC-Eintrag lesen")),
      Edit4(Context(), QStringLiteral("1")),
      Edit5(Context(), QStringLiteral("511")),
      Button4(Context(), QStringLiteral("Bilder lesen")),
      Button5(Context(), QStringLiteral("Leeren")),
      Button6(Context(), QStringLiteral("TOC-Einträge lesen")),
      Edit6(Context(), QStringLiteral("2")),
      Edit7(Context(), QStringLiteral("3")),
      CheckBox1(Context(), QStringLiteral("Alle Elemente lesen"), false),
      ProgressBar1(Context()),
      StatusBar1(Context()),
      CheckBox2(Context(), QStringLiteral("Schnelleres Lesen"), true),
      Button7(Context(), QStringLiteral("GPS-Datensatz auslesen")),
      Memo2(Context(), QByteArrayList{QByteArrayLiteral("Memo2")}),
      Memo3(Context(), QByteArrayList{QByteArrayLiteral("Memo3")}),
      Button8(Context(), QStringLiteral("Image erstellen")),
      Button9(Context(), QStringLiteral("Image laden")),
      Edit8(Context(), QString()),
      Button10(Context(), QStringLiteral("Image entladen")),
      TrackBar1(Context(), 0, 10, 0),
      CheckBox3(Context(), QStringLiteral("Bildausgabe aktivieren"), false),
      CheckBox4(Context(), QStringLiteral("In MEZ umrechnen"), true),
      CheckBox5(Context(), QStringLiteral("Sommerzeit"), false),
      CheckBox6(Context(), QStringLiteral("Vertikal spiegeln"), false),
      CheckBox7(Context(), QStringLiteral("Horizontal spiegeln"), false),
      Button11(Context(), QStringLiteral("Automatisch")),
      CheckBox8(Context(), QStringLiteral("GPS-Daten in Bilder schreiben"), false),
      Button12(Context(), QStringLiteral("Karte erstellen")),
      OpenDialog1{QStringLiteral("Imagedatei öffnen"), QStringLiteral("Imagedateien|*.img"), {}},
      SaveDialog1{QStringLiteral("Image anlegen"), QStringLiteral("Image-Dateien|*.img"), {}} {
    CreateControls();
    ArrangeStacking();
    // The same list fills the box and goes to InitialIndex, so the index fits the items shown.
    const std::vector<DriveItem> drives = services_.drives->List();
    DriveComboBox1.SetItems(drives, services_.drives->InitialIndex(drives));
    // The states above are in place before any handler is attached, so
    // creating the window runs no handler but FormCreate.
    WireHandlers();
    // Called directly and not through RunUserEvent, so no device session is open here and an
    // exception would leave the constructor instead of reaching the error box.
    FormCreate();
    // No UserEventScope ends here, so the flush it would do has to be asked for by hand.
    refresher_.FlushNow();
}

TForm1::~TForm1() = default;

// The form is passed twice, once as the widget and once as the EventGuard whose RunUserEvent wraps
// the controls' events.
ControlContext TForm1::Context() { return ControlContext{this, this, &refresher_}; }

// The lambdas capture `this` and are stored in members of the form, so they do not outlive it.
// They catch nothing themselves; errors are left to RunUserEvent.
void TForm1::WireHandlers() {
    Button2.OnClick = [this] { Button2Click(); };
    Button3.OnClick = [this] { Button3Click(); };
    Button4.OnClick = [this] { Button4Click(); };
    Button5.OnClick = [this] { Button5Click(); };
    Button6.OnClick = [this] { Button6Click(); };
    Button7.OnClick = [this] { Button7Click(); };
    Button8.OnClick = [this] { Button8Click(); };
    Button9.OnClick = [this] { Button9Click(); };
    Button10.OnClick = [this] { Button10Click(); };
    Button11.OnClick = [this] { Button11Click(); };
    Button12.OnClick = [this] { Button12Click(); };
    DriveComboBox1.OnChange = [this] { DriveComboBox1Change(); };
    CheckBox3.OnClick = [this] { CheckBox3Click(); };
    CheckBox6.OnClick = [this] { CheckBox6Click(); };
    TrackBar1.OnChange = [this] { TrackBar1Change(); };
    Image2.OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        Image2MouseDown(button, shift, x, y);
    };
}

// Pairs the start of a user event with its end however the action leaves:
// the depth count and the device session must not outlive the event.
class TForm1::UserEventScope {
public:
    // outermost_ is read before the body raises the count. An event that starts inside another one
    // finds eventDepth_ at 1, gets false, and leaves the session and the silence flag to the outer
    // event.
    explicit UserEventScope(TForm1& form) : form_(form), outermost_(form.eventDepth_ == 0) {
        ++form_.eventDepth_;
        if (outermost_) {
            // Cleared at the start of an outermost event, so a call of SilenceAccessProblems holds
            // for one event and not for the next.
            form_.accessProblemsSilenced_ = false;
            form_.services_.device->TakeAccessProblem();  // from reads outside any event
            form_.services_.device->BeginSession();
        }
    }
    ~UserEventScope() {
        --form_.eventDepth_;
        // A nested event must not close the session: the outer command may still be reading.
        if (!outermost_) return;
        DeviceReader& device = *form_.services_.device;
        // Once per event, not per sector: why a device stayed unreadable.
        const std::optional<QString> problem = device.TakeAccessProblem();
        device.EndSession();
        // The problem has been taken from the device even when it is silenced, so it can't turn up
        // in a later event.
        if (problem && !form_.accessProblemsSilenced_) form_.StatusBar1.SetSimpleText(*problem);
        // Comes last so that the status text set just above is brought to the screen too.
        form_.refresher_.FlushNow();
    }
    UserEventScope(const UserEventScope&) = delete;
    UserEventScope& operator=(const UserEventScope&) = delete;

private:
    TForm1& form_;
    const bool outermost_;
};

void TForm1::RunUserEvent(const std::function<void()>& action) {
    // Stands outside the try block, so it is still alive in the catch branches: the error box
    // opens with the session held and the depth above 0, and an event arriving meanwhile counts as
    // nested.
    const UserEventScope scope(*this);
    try {
        // An exception stops at the innermost RunUserEvent. If a nested action throws, its error
        // is shown there and the outer action carries on.
        action();
    } catch (const PlatformError& error) {
        ShowError(error.message());
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this branch has to stay above the general one
        // or its German text would never be used.
        ShowError(QStringLiteral("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception& error) {
        // Not one of ours: still end the command and keep the window usable.
        ShowError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unbekannter Fehler"));
    }
}

void TForm1::ShowError(const QString& message) {
    services_.errorBox->Show(this, ErrorBoxText(message));
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the status line follows the window, along its bottom edge.
    constexpr int kStatusHeight = 19;
    // In a window 600 high the line starts at y = 581 and fills the last 19 pixels.
    StatusBar1.SetBounds(0, height() - kStatusHeight, width(), kStatusHeight);
}

// ------------------------------------------------------------------ start

void TForm1::FormCreate() { State.ImageMode = false; }

void TForm1::Button5Click() { Memo1.Clear(); }

// ------------------------------------------------------------------ sectors

SectorSource& TForm1::Source() {
    // Image mode requires State.Image to be set, as it is dereferenced without a check. Code that
    // drops the image has to leave image mode as well.
    if (State.ImageMode) return *State.Image;
    return DriveSource();
}

DriveSectorSource& TForm1::DriveSource() {
    const QString drive = DriveComboBox1.Text();
    // The source is rebuilt only when the text of the selection differs from the drive it was made
    // for, so repeated calls for one drive share an object. emplace destroys the old source, which
    // leaves references from earlier calls dangling.
    if (!driveSource_ || driveSource_->Drive() != drive)
        driveSource_.emplace(*services_.device, drive);
    return *driveSource_;
}

// ------------------------------------------------------------------ dialogs

namespace {

// A confirmed choice becomes absolute, and its folder the current directory.
std::optional<QString> TakeChoice(std::optional<QString> path, TFileDialog& dialog) {
    // A cancelled dialog or an empty path passes through as it is; FileName and the current
    // directory then keep their earlier values.
    if (path && !path->isEmpty()) {
        // The path is made absolute before the directory changes, since a relative one would mean
        // another file afterwards. With D:/karten as current directory, "a.img" becomes
        // "D:/karten/a.img".
        const QFileInfo chosen(*path);
        *path = chosen.absoluteFilePath();
        dialog.FileName = *path;
        QDir::setCurrent(chosen.absolutePath());
    }
    return path;
}

}  // namespace

std::optional<QString> TForm1::ExecuteOpenDialog(TFileDialog& dialog) {
    // Only the title and filter go into the dialog; FileName is written on confirmation and not
    // offered as a starting choice.
    return TakeChoice(services_.dialogs->GetOpenFileName(this, dialog.Title, dialog.Filter),
                      dialog);
}

std::optional<QString> TForm1::ExecuteSaveDialog(TFileDialog& dialog) {
    return TakeChoice(services_.dialogs->GetSaveFileName(this, dialog.Title, dialog.Filter),
                      dialog);
}

}  // namespace gpscard
