// What the form's event guard does when a command ends by an exception, and
// that the form refuses to start without one of its services.
#include <gtest/gtest.h>

#include <QPushButton>

#include <new>
#include <ostream>
#include <stdexcept>

#include "fixtures/card_image_builder.h"
#include "platform/core/platform_error.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

using fixtures::CardImageBuilder;

struct ThrowCase {
    const char* name;
    void (*raise)();
    const char* shown;
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

const ThrowCase kThrowCases[] = {
    {"platform error", [] { throw FileCreateError("a.txt"); },
     "Datei a.txt kann nicht erstellt werden."},
    {"out of memory", [] { throw std::bad_alloc(); }, "Nicht genügend Arbeitsspeicher."},
    {"other standard exception", [] { throw std::runtime_error("kaputt"); }, "kaputt."},
    {"no standard exception", [] { throw 42; }, "Unbekannter Fehler."},
};

class UserEventTest : public FormTest, public ::testing::WithParamInterface<ThrowCase> {};

// A click on the button's widget, as the user makes it.
void Press(TButton& button) { static_cast<QPushButton*>(button.widget())->click(); }

TEST_P(UserEventTest, ACommandThatThrowsEndsAndTheWindowStaysUsable) {
    AddDrive("card", CardImageBuilder().Label("KARTE").Build());
    TForm1& f = Form();
    f.State.FastReadLatch = false;
    f.Button5.OnClick = [&] {
        f.Button2.Click();  // opens the drive within the event
        f.StatusBar1.SetSimpleText("vor dem Fehler");
        GetParam().raise();
    };
    Press(f.Button5);
    EXPECT_EQ(errors.shown, QStringList{QString::fromUtf8(GetParam().shown)});
    EXPECT_EQ(device.opens, 1);
    // What the command set before the exception stays.
    EXPECT_EQ(f.StatusBar1.SimpleText(), "vor dem Fehler");

    // The next event is an outermost one again: its error is shown on its
    // own, and the drive, closed when the first event ended, opens afresh.
    f.Button5.OnClick = [&] {
        f.State.FastReadLatch = false;
        f.Button2.Click();
        throw FileOpenError("b.img");
    };
    Press(f.Button5);
    EXPECT_EQ(errors.shown.size(), 2);
    EXPECT_EQ(errors.shown.value(1), "Datei b.img kann nicht geöffnet werden.");
    EXPECT_EQ(device.opens, 2);
}

INSTANTIATE_TEST_SUITE_P(Exceptions, UserEventTest, ::testing::ValuesIn(kThrowCases),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

class FormServicesTest : public FormTest {};

TEST_F(FormServicesTest, EveryServiceIsRequired) {
    FormServices all{&dialogs, &errors, &ticks, &drives, &device};
    ASSERT_NO_THROW(TForm1 whole(all));
    void (*const gaps[])(FormServices&) = {
        [](FormServices& s) { s.dialogs = nullptr; }, [](FormServices& s) { s.errorBox = nullptr; },
        [](FormServices& s) { s.ticks = nullptr; },   [](FormServices& s) { s.drives = nullptr; },
        [](FormServices& s) { s.device = nullptr; },
    };
    for (int gap = 0; gap < 5; ++gap) {
        FormServices services = all;
        gaps[gap](services);
        EXPECT_THROW(TForm1 gapped(services), std::invalid_argument) << "service " << gap;
    }
}

}  // namespace
}  // namespace gpscard::testing
