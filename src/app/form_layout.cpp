// Places, sizes, fonts and start states of the window's controls.
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/Unit1.h"
#include "app/start_picture.h"

namespace gpscard {
namespace {

// One row of the layout table. The control pointer refers to a member of the form and owns
// nothing; the numbers are pixels.
struct Place {
    TControl* control;
    int left, top, width, height;
};

// The size is set in pixels, not points, so the text doesn't grow with the screen's DPI while the
// fixed pixel bounds stay as they are.
QFont LabelFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

// The order matters: bounds first, then the check boxes that need more room, then label fonts and
// start states. The check boxes are measured by their captions, so these have to be set before
// this runs.
void TForm1::CreateControls() {
    // The window's fonts are Windows fonts; take the nearest metric-compatible
    // ones that Linux desktops carry.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("DejaVu Sans")});
    setWindowTitle(QStringLiteral("Form1"));
    // The window's default font; fontconfig falls back to the nearest family.
    setFont(LabelFont(QStringLiteral("MS Sans Serif"), 11));
    setAutoFillBackground(true);

    // Button9 and Button10 share one place on purpose: Button10 starts hidden, and loading or
    // unloading an image swaps the two.
    const Place places[] = {
        {&Label1, 8, 80, 51, 13},           {&Label2, 8, 128, 48, 13},
        {&Label3, 856, 640, 51, 13},        {&Label4, 648, 504, 64, 13},
        {&Label5, 8, 176, 66, 13},          {&Label6, 984, 664, 17, 13},
        {&Label7, 816, 504, 60, 13},        {&Label8, 888, 504, 54, 13},
        {&Label9, 272, 624, 144, 13},       {&Label10, 160, 576, 29, 13},
        {&Image1, 0, 0, 640, 480},          {&Label11, 0, 480, 145, 26},
        {&Label12, 91, 480, 550, 26},       {&Image2, 688, 8, 320, 240},
        {&Label13, 848, 256, 28, 13},       {&Label14, 648, 128, 35, 13},
        {&Label15, 688, 256, 3, 13},        {&Label16, 971, 256, 14, 13},
        {&Label17, 651, 8, 22, 13},         {&Label18, 651, 232, 22, 13},
        {&Label19, 688, 232, 3, 13},        {&DriveComboBox1, 0, 624, 161, 19},
        {&Edit1, 8, 96, 153, 21},           {&Edit2, 8, 144, 153, 21},
        {&Edit3, 856, 656, 121, 21},        {&Memo1, 648, 304, 361, 185},
        {&Button2, 648, 584, 137, 25},      {&Button3, 648, 608, 137, 25},
        {&Edit4, 648, 520, 161, 21},        {&Edit5, 8, 192, 153, 21},
        {&Button4, 816, 584, 121, 25},      {&Button5, 0, 656, 75, 25},
        {&Button6, 816, 608, 121, 25},      {&Edit6, 816, 520, 49, 21},
        {&Edit7, 888, 520, 41, 21},         {&CheckBox1, 816, 552, 121, 17},
        {&ProgressBar1, 176, 680, 593, 15}, {&StatusBar1, 0, 701, 1016, 19},
        {&CheckBox2, 496, 464, 145, 17},    {&Button7, 784, 272, 137, 25},
        {&Memo2, 296, 88, 185, 89},         {&Memo3, 248, 40, 185, 89},
        {&Button8, 176, 656, 89, 25},       {&Button9, 176, 624, 89, 25},
        {&Edit8, 272, 640, 497, 37},        {&Button10, 176, 624, 89, 25},
        {&TrackBar1, 8, 536, 321, 33},      {&CheckBox3, 512, 512, 129, 17},
        {&CheckBox4, 0, 512, 145, 17},      {&CheckBox5, 120, 512, 81, 17},
        {&CheckBox6, 352, 536, 97, 17},     {&CheckBox7, 352, 552, 129, 17},
        {&Button11, 80, 656, 81, 25},       {&CheckBox8, 352, 584, 185, 17},
        {&Button12, 648, 272, 129, 25},
    };
    // This has to come before the widening below, which compares against the width set here.
    for (const Place& p : places) p.control->SetBounds(p.left, p.top, p.width, p.height);
    // The substitute font runs a little wider than the original; a check box
    // whose caption would be cut grows to the right, where nothing lies.
    for (TCheckBox* box :
         {&CheckBox1, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7, &CheckBox8}) {
        // Only the width changes, and it never shrinks: a box 81 wide whose hint is 95 becomes 95,
        // one whose hint is 70 stays at 81.
        QWidget* w = box->widget();
        if (w->sizeHint().width() > w->width()) w->resize(w->sizeHint().width(), w->height());
    }

    // Set on the widgets themselves, so these two labels no longer follow the window's font. The
    // SyncWidget pass comes after it and covers them too.
    const QFont big = LabelFont(QStringLiteral("Comic Sans MS"), 19);
    Label11.widget()->setFont(big);
    Label12.widget()->setFont(big);
    for (TLabel* label :
         {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9, &Label10,
          &Label11, &Label12, &Label13, &Label14, &Label15, &Label16, &Label17, &Label18, &Label19})
        label->SyncWidget();

    // The size repeats Image1's row in the table above; change both together.
    Image1.SetPicture(MakeStartPicture(640, 480));

    // Button3Click fills these three with the entry's sector numbers and last byte index, so the
    // user can't type in them.
    for (TEdit* edit : {&Edit1, &Edit2, &Edit5}) {
        edit->SetReadOnly(true);
        edit->SetVisible(false);
    }
    // Image2 appears once a track is plotted, Button10 once an image is loaded, CheckBox7 while
    // CheckBox6 is checked. The list's type is spelled out because pointers to different control
    // classes give the compiler no common type to deduce.
    for (TControl* hidden : std::initializer_list<TControl*>{&Image2, &CheckBox2, &Memo2, &Memo3,
                                                             &Button10, &CheckBox7})
        hidden->SetVisible(false);

    // Matches the status bar's row, which is 1016 wide and ends at 701 + 19 = 720.
    resize(1016, 720);
}

// One array gives both the stacking and the tab order. Each raise() puts its control on top of its
// siblings, so the last one in the array ends up highest; moving an entry changes both orders.
void TForm1::ArrangeStacking() {
    // Windowed controls lie above labels and picture boxes; among those, a
    // later one lies above an earlier one, as Qt stacks siblings already.
    TControl* windowed[] = {
        &DriveComboBox1, &Edit1,        &Edit2,      &Edit3,     &Memo1,     &Button2,   &Button3,
        &Edit4,          &Edit5,        &Button4,    &Button5,   &Button6,   &Edit6,     &Edit7,
        &CheckBox1,      &ProgressBar1, &StatusBar1, &CheckBox2, &Button7,   &Memo2,     &Memo3,
        &Button8,        &Button9,      &Edit8,      &Button10,  &TrackBar1, &CheckBox3, &CheckBox4,
        &CheckBox5,      &CheckBox6,    &CheckBox7,  &Button11,  &CheckBox8, &Button12};
    // The last control that joined the tab chain, null until the first one has.
    QWidget* previous = nullptr;
    for (TControl* control : windowed) {
        control->widget()->raise();
        control->widget()->setFocusPolicy(control == &ProgressBar1 || control == &StatusBar1
                                              ? Qt::NoFocus
                                              : control->widget()->focusPolicy());
        // Skipped without touching previous, so the chain runs from CheckBox1 straight to
        // CheckBox2.
        if (control == &ProgressBar1 || control == &StatusBar1) continue;
        if (previous) QWidget::setTabOrder(previous, control->widget());
        previous = control->widget();
    }
}

// Centres by the outer frame within the area that panels leave free. On a free area of 1920 x 1080
// at the origin, a frame of 1016 x 720 goes to 959 - 508 = 451 and 539 - 360 = 179.
void CenterOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Without a screen the window stays where it is.
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

}  // namespace gpscard
