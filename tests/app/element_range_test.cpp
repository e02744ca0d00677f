/*
 * Checks how ElementRange turns the window's fields into a first and last entry number. CheckBox1
 * chooses between the whole card and the numbers typed in Edit6 and Edit7, the Master-TOC's
 * EntryCount caps what was typed, and Edit4 receives the start as text. The count is set directly
 * in the form's state, so no card is needed. A table covers the results; a second test covers text
 * that is no number.
 */
#include <gtest/gtest.h>

#include "platform/core/platform_error.h"
#include "support/form_fixture.h"

namespace gpscard::testing {
namespace {

class ElementRangeTest : public FormTest {};

TEST_F(ElementRangeTest, TakesTheRangeFieldsClampedToTheEntryCount) {
    const struct {
        bool all;
        const char* from;
        const char* to;
        int32_t count;
        int32_t first, last;
        const char* edit4;
    } cases[] = {
        {false, "2", "3", 5, 2, 3, "2"},
        {false, "05", "3", 10, 5, 3, "05"},  // the text is taken unchanged
        {false, "+4", "4", 10, 4, 4, "+4"},
        {false, "12", "20", 10, 10, 10, "10"},
        {false, "10", "11", 10, 10, 10, "10"},
        {false, "-7", "-2", 3, -7, -2, "-7"},   // no lower bound
        {false, "-3", "-1", -5, -5, -5, "-5"},  // signed comparisons
        {false, "1", "3", 0, 0, 0, "0"},
        {true, "x", "y", 7, 1, 7, "1"},  // the fields are not read
        {true, "2", "3", 0, 1, 0, "1"},
        {true, "2", "3", -4, 1, -4, "1"},
    };
    TForm1& f = Form();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.from << ".." << c.to << " of " << c.count << (c.all ? " all" : ""));
        // A value no case expects, so an Edit4 left untouched cannot pass.
        f.Edit4.SetText(QStringLiteral("99"));
        f.CheckBox1.SetChecked(c.all);
        f.Edit6.SetText(QString::fromLatin1(c.from));
        f.Edit7.SetText(QString::fromLatin1(c.to));
        f.State.CurrentMasterToc.EntryCount = c.count;
        // Each end is capped on its own: with 10 entries, 12..20 becomes 10..10, while 5..3 stays
        // reversed, with first above last.
        const ElementRangeResult range = f.ElementRange();
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
        EXPECT_EQ(f.Edit4.Text(), QString::fromLatin1(c.edit4));
    }
}

TEST_F(ElementRangeTest, FieldThatIsNoNumberEndsIt) {
    TForm1& f = Form();
    f.State.CurrentMasterToc.EntryCount = 9;

    f.Edit4.SetText(QStringLiteral("7"));
    f.Edit6.SetText(QStringLiteral("zwei"));
    EXPECT_THROW(f.ElementRange(), PlatformError);
    EXPECT_EQ(f.Edit4.Text(), "7");  // Edit6 is read before Edit4 is set

    f.Edit6.SetText(QStringLiteral("3"));
    f.Edit7.SetText(QStringLiteral("drei"));
    // A try block instead of EXPECT_THROW, because the message is checked too: it quotes the
    // rejected text.
    try {
        f.ElementRange();
        ADD_FAILURE() << "no error for Edit7";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "'drei' ist kein gültiger Integerwert");
    }
    EXPECT_EQ(f.Edit4.Text(), "3");  // already set when Edit7 fails
}

}  // namespace
}  // namespace gpscard::testing
