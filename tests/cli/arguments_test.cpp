#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/messages.h"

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

// What a parse said on stderr, and the status it ended with (0: none).
struct Parse {
    ParsedLine line;
    int status = 0;
    QByteArray said;
};
Parse ParseWith(const QStringList& args) {
    Parse parse;
    std::FILE* stream = std::tmpfile();
    const Messages messages(stream);
    try {
        parse.line = ParseLine(args, kGlobal, kCommands, messages);
    } catch (const CommandExit& exit) {
        parse.status = exit.status;
    }
    std::rewind(stream);
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        parse.said.append(buffer, static_cast<qsizetype>(n));
    std::fclose(stream);
    return parse;
}

TEST(ParseLineTest, CommandOptionsAndOperands) {
    const struct {
        QStringList args;
        QString command;
        std::map<QString, QStringList> values;  // every value given, in order
        QStringList operands;
    } cases[] = {
        {{"list", "card.img"}, "list", {}, {"card.img"}},
        {{"--auto", "list", "--json"}, "list", {{"auto", {""}}, {"json", {""}}}, {}},
        {{"list", "--range", "2-5", "card.img"}, "list", {{"range", {"2-5"}}}, {"card.img"}},
        {{"list", "--range=7", "card.img"}, "list", {{"range", {"7"}}}, {"card.img"}},
        {{"extract", "-C", "out", "-"}, "extract", {{"dir", {"out"}}}, {"-"}},
        {{"extract", "-Cout", "card.img", "--help"},
         "extract",
         {{"dir", {"out"}}, {"help", {""}}},
         {"card.img"}},
        {{"extract", "--", "--force"}, "extract", {}, {"--force"}},
        {{"extract", "-C", "a", "--dir=b", "card.img"},
         "extract",
         {{"dir", {"a", "b"}}},
         {"card.img"}},
        {{"-h"}, "", {{"help", {""}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Parse parse = ParseWith(c.args);
        ASSERT_EQ(parse.status, 0) << parse.said.toStdString();
        EXPECT_TRUE(parse.said.isEmpty());
        const ParsedLine& parsed = parse.line;
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.values, c.values);
        for (const auto& [name, given] : c.values) {
            const OptionSpec option{name, {}, {}, {}};
            EXPECT_EQ(parsed.Values(option), given);
            EXPECT_EQ(parsed.Value(option), given.last());  // the last one given
        }
        EXPECT_EQ(parsed.operands, c.operands);
    }
}

TEST(ParseLineTest, UsageErrorsSayWhatIsWrong) {
    const struct {
        QStringList args;
        QByteArray message;
        QByteArray help;  // where the second line sends the user
    } cases[] = {
        {{"lst", "card.img"}, "unknown command 'lst'", "gpscard-cli --help"},
        {{"list", "--force", "card.img"},
         "unknown option '--force' for 'list'",
         "gpscard-cli list --help"},
        {{"--json", "list"}, "unknown option '--json'", "gpscard-cli --help"},
        {{"list", "-x"}, "unknown option '-x' for 'list'", "gpscard-cli list --help"},
        {{"list", "card.img", "--range"},
         "option '--range' needs a value (A-B)",
         "gpscard-cli list --help"},
        {{"list", "--json=yes"}, "option '--json' takes no value", "gpscard-cli list --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Parse parse = ParseWith(c.args);
        EXPECT_EQ(parse.status, 2);
        EXPECT_EQ(parse.said,
                  "gpscard-cli: " + c.message + "\ngpscard-cli: try '" + c.help + "'\n");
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
