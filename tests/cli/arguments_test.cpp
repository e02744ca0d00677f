/*
 * Runs the command line parser and the entry range parser on tables of inputs, with no card or
 * process involved. ParseLine gets the global options and each command's own, fills a ParsedLine
 * and returns an error only when the line is refused. The option tables here are small stand-alone
 * ones, so the tests don't depend on the options the program really offers.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace gpscard::cli {
namespace {

// The third field names the option's value: empty means it takes none, otherwise the name appears
// in the message for a missing value.
const std::vector<OptionSpec> kGlobal{
    {QStringLiteral("help"), u'h', {}, {}},
    {QStringLiteral("auto"), {}, {}, {}},
};
const std::map<QString, std::vector<OptionSpec>> kCommands{
    {QStringLiteral("list"),
     {{QStringLiteral("range"), {}, QStringLiteral("A-B"), {}},
      {QStringLiteral("json"), {}, {}, {}}}},
    {QStringLiteral("extract"),
     {{QStringLiteral("dir"), u'C', QStringLiteral("DIR"), {}},
      {QStringLiteral("force"), {}, {}, {}}}},
};

TEST(ParseLineTest, CommandOptionsAndOperands) {
    const struct {
        QStringList args;
        QString command;
        // An option without a value is stored with an empty text, so being in the map is what
        // tells that it was given.
        std::map<QString, QString> values;
        // A lone "-" is an operand, and after "--" even "--force" is one. Global options may stand
        // before or after the command.
        QStringList operands;
    } cases[] = {
        {{"list", "card.img"}, "list", {}, {"card.img"}},
        {{"--auto", "list", "--json"}, "list", {{"auto", ""}, {"json", ""}}, {}},
        {{"list", "--range", "2-5", "card.img"}, "list", {{"range", "2-5"}}, {"card.img"}},
        {{"list", "--range=7", "card.img"}, "list", {{"range", "7"}}, {"card.img"}},
        {{"extract", "-C", "out", "-"}, "extract", {{"dir", "out"}}, {"-"}},
        {{"extract", "-Cout", "card.img", "--help"},
         "extract",
         {{"dir", "out"}, {"help", ""}},
         {"card.img"}},
        {{"extract", "--", "--force"}, "extract", {}, {"--force"}},
        {{"-h"}, "", {{"help", ""}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        ParsedLine parsed;
        const std::optional<UsageError> error = ParseLine(c.args, kGlobal, kCommands, parsed);
        // The message is only evaluated when the check fails, so `error` is never dereferenced
        // while empty.
        ASSERT_FALSE(error) << error->message.toStdString();
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.values, c.values);
        EXPECT_EQ(parsed.operands, c.operands);
    }
}

TEST(ParseLineTest, UsageErrorsSayWhatIsWrong) {
    const struct {
        QStringList args;
        // The command is named only once it is known: "--json" before "list" is looked up among
        // the global options alone.
        QString message;
    } cases[] = {
        {{"lst", "card.img"}, "unknown command 'lst'"},
        {{"list", "--force", "card.img"}, "unknown option '--force' for 'list'"},
        {{"--json", "list"}, "unknown option '--json'"},
        {{"list", "-x"}, "unknown option '-x' for 'list'"},
        {{"list", "card.img", "--range"}, "option '--range' needs a value (A-B)"},
        {{"list", "--json=yes"}, "option '--json' takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        ParsedLine parsed;
        const std::optional<UsageError> error = ParseLine(c.args, kGlobal, kCommands, parsed);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, c.message);
    }
}

TEST(ParseEntryRangeTest, NumbersFromOneAscending) {
    const struct {
        const char* text;
        // 0 can serve as the mark because no accepted range starts there. One number gives a range
        // of one entry, "5-5" is still ascending, and spaces or a missing end are refused.
        int64_t first, last;  // first 0: refused
    } cases[] = {
        {"3", 3, 3},   {"2-5", 2, 5}, {"1-2147483647", 1, 2147483647},
        {"5-5", 5, 5}, {"5-3", 0, 0}, {"0", 0, 0},
        {"0-4", 0, 0}, {"-4", 0, 0},  {"2-", 0, 0},
        {"a-b", 0, 0}, {"", 0, 0},    {"1 - 2", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<EntryRange> range = ParseEntryRange(QString::fromUtf8(c.text));
        if (c.first == 0) {
            EXPECT_FALSE(range);
            continue;
        }
        ASSERT_TRUE(range);
        EXPECT_EQ(range->first, c.first);
        EXPECT_EQ(range->last, c.last);
    }
}

}  // namespace
}  // namespace gpscard::cli
