/*
 * Compares a freshly built form with the literal values its layout should give: texts, check
 * marks, visibility, ranges, geometry, stacking order and the drive selection. Each test gets the
 * form from the fixture's Form() and then reads the public controls and State directly. The two
 * drive tests add their cards before they first ask for the form, and the last test goes on to
 * click a button and looks at what that leaves behind.
 */
#include <gtest/gtest.h>

#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

class FormStartTest : public FormTest {};

TEST_F(FormStartTest, StartsInTheStateOfTheLayout) {
    TForm1& f = Form();
    EXPECT_EQ(f.windowTitle(), "Form1");
    EXPECT_EQ(f.size(), QSize(1016, 720));

    struct EditCase {
        const TEdit* edit;
        const char* text;
    };
    for (const EditCase& c :
         {EditCase{&f.Edit1, "1"}, EditCase{&f.Edit2, "10"}, EditCase{&f.Edit3, "Inhalt"},
          EditCase{&f.Edit4, "1"}, EditCase{&f.Edit5, "511"}, EditCase{&f.Edit6, "2"},
          EditCase{&f.Edit7, "3"}, EditCase{&f.Edit8, ""}})
        EXPECT_EQ(c.edit->Text(), QString::fromUtf8(c.text));

    EXPECT_TRUE(f.CheckBox2.Checked());
    EXPECT_TRUE(f.CheckBox4.Checked());
    for (const TCheckBox* box :
         {&f.CheckBox1, &f.CheckBox3, &f.CheckBox5, &f.CheckBox6, &f.CheckBox7})
        EXPECT_FALSE(box->Checked());

    // CheckBox2 is checked and the hidden edits hold texts, so being hidden doesn't mean being
    // unset: a layout change has to keep both the value and the visibility.
    const TControl* hidden[] = {&f.Button10, &f.CheckBox2, &f.CheckBox7, &f.Image2, &f.Memo2,
                                &f.Memo3,    &f.Edit1,     &f.Edit2,     &f.Edit5};
    for (const TControl* control : hidden) EXPECT_FALSE(control->Visible());
    const TControl* shown[] = {&f.Button2,   &f.Button3,   &f.Button4,   &f.Button5,  &f.Button6,
                               &f.Button7,   &f.Button8,   &f.Button9,   &f.Button11, &f.Memo1,
                               &f.TrackBar1, &f.CheckBox3, &f.CheckBox6, &f.Image1};
    // The form itself hasn't been shown yet. QWidget::isVisible would be false for its children
    // now, so Visible() has to report the control's own setting.
    for (const TControl* control : shown) EXPECT_TRUE(control->Visible());

    EXPECT_EQ(f.TrackBar1.Min(), 0);
    EXPECT_EQ(f.TrackBar1.Max(), 10);
    EXPECT_EQ(f.TrackBar1.Position(), 0);
    EXPECT_EQ(f.ProgressBar1.Min(), 0);
    EXPECT_EQ(f.ProgressBar1.Max(), 100);
    EXPECT_EQ(f.ProgressBar1.Position(), 0);
    EXPECT_EQ(f.Memo1.Count(), 0);
    // Unlike Memo1, these two start with one line each, so code that fills them can't count on
    // finding them empty.
    EXPECT_EQ(f.Memo2.Lines(), QByteArrayList{"Memo2"});
    EXPECT_EQ(f.Memo3.Lines(), QByteArrayList{"Memo3"});
    EXPECT_TRUE(f.StatusBar1.SimpleText().isEmpty());
    EXPECT_FALSE(f.Image1.Picture().isNull());

    EXPECT_FALSE(f.State.ImageMode);
    EXPECT_FALSE(f.State.FastReadLatch);
    EXPECT_EQ(f.State.CurrentMasterToc.EntryCount, 0);
    EXPECT_EQ(f.State.SelectedEntry, 0);
    EXPECT_EQ(f.OpenDialog1.Title, "Imagedatei öffnen");
    EXPECT_EQ(f.OpenDialog1.Filter, "Imagedateien|*.img");
    EXPECT_EQ(f.SaveDialog1.Title, "Image anlegen");
    EXPECT_EQ(f.SaveDialog1.Filter, "Image-Dateien|*.img");
}

TEST_F(FormStartTest, ControlsSitWhereTheLayoutPutsThem) {
    TForm1& f = Form();
    EXPECT_EQ(f.Image1.widget()->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(f.Image2.widget()->geometry(), QRect(688, 8, 320, 240));
    EXPECT_EQ(f.Memo1.widget()->geometry(), QRect(648, 304, 361, 185));
    // The two buttons share one rectangle, which works as long as only one is visible; Button10
    // starts hidden.
    EXPECT_EQ(f.Button9.widget()->geometry(), f.Button10.widget()->geometry());
    EXPECT_EQ(f.StatusBar1.widget()->geometry(), QRect(0, 701, 1016, 19));
    f.show();  // a hidden widget gets its resize event only when shown
    f.resize(1200, 800);
    // The bar keeps its height of 19 at the bottom edge, 720 - 19 = 701 before and 800 - 19 = 781
    // now, and takes the new width. Button2 stays where it was.
    EXPECT_EQ(f.StatusBar1.widget()->geometry(), QRect(0, 781, 1200, 19));
    EXPECT_EQ(f.Button2.widget()->geometry(), QRect(648, 584, 137, 25));
}

TEST_F(FormStartTest, WindowedControlsLieAboveLabelsAndPictures) {
    TForm1& f = Form();
    const QObjectList& children = f.children();
    // Works only for direct children of the form: indexOf gives -1 for any other widget, which
    // ranks below every real child.
    const auto index = [&](const TControl& c) { return children.indexOf(c.widget()); };
    // Qt paints later children above earlier ones.
    EXPECT_GT(index(f.Edit1), index(f.Image1));
    EXPECT_GT(index(f.Image1), index(f.Label1));
    EXPECT_GT(index(f.Button11), index(f.Label19));
}

TEST_F(FormStartTest, SelectsTheInitialDriveItem) {
    AddDrive("card-a", QByteArray(2048, 0), false);
    // The true marks the drive to select. It is the second one added, hence index 1 below.
    AddDrive("card-b", QByteArray(2048, 0), true);
    TForm1& f = Form();
    ASSERT_EQ(f.DriveComboBox1.Items().size(), 2u);
    EXPECT_EQ(f.DriveComboBox1.ItemIndex(), 1);
    EXPECT_EQ(f.DriveComboBox1.Text(), drives.items[1].text);
}

TEST_F(FormStartTest, NoDriveSelectedGivesAnEmptyText) {
    AddDrive("card-a", QByteArray(2048, 0), false);
    EXPECT_EQ(Form().DriveComboBox1.ItemIndex(), -1);
    EXPECT_TRUE(Form().DriveComboBox1.Text().isEmpty());
}

TEST_F(FormStartTest, LeerenEmptiesTheReportOnly) {
    TForm1& f = Form();
    UserClick(f.Button5);
    EXPECT_EQ(f.Memo1.Count(), 0);
    f.Memo1.Add("eins");
    f.Memo1.Add("zwei");
    // Differs from the starting text "1", so a button that reset the edits would be noticed.
    f.Edit4.SetText("7");
    UserClick(f.Button5);
    EXPECT_EQ(f.Memo1.Count(), 0);
    EXPECT_EQ(f.Edit4.Text(), "7");
    EXPECT_TRUE(errors.shown.isEmpty());
}

}  // namespace
}  // namespace gpscard::testing
