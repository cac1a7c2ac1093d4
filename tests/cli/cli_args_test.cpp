/*
 * Checks the command-line parsers and the JSON writer on literal input, touching no disk. The
 * parsers return false to refuse and hand results back through pointers. JSON output is compared
 * as whole strings, so a change in spacing or escaping fails.
 */
#include "cli/cli_args.h"

#include <gtest/gtest.h>

#include "cli/json_writer.h"

namespace zt {
namespace {

TEST(CliArgs, OptionsInBothSpellings) {
  ParsedArgs p;
  std::string error;
  // The first list names options that take a value, the second bare flags; 0:1 is neither and
  // stays positional.
  ASSERT_TRUE(ParseCommandArgs({"0:1", "--fs", "NTFS", "--label=a b", "--json"},
                               {"--fs", "--label"}, {"--json"}, &p, &error));
  EXPECT_EQ(p.positional, (std::vector<std::string>{"0:1"}));
  EXPECT_EQ(p.values["--fs"], "NTFS");
  EXPECT_EQ(p.values["--label"], "a b");
  EXPECT_TRUE(p.flags.count("--json"));
}

TEST(CliArgs, Refusals) {
  // --fs and --size-mb lack their value, --nope is in neither list, and --json is a flag given
  // one.
  const std::vector<std::vector<std::string>> bad = {
      {"--fs"}, {"--nope"}, {"--json=1"}, {"--size-mb"}};
  for (const auto& args : bad) {
    ParsedArgs p;
    std::string error;
    EXPECT_FALSE(ParseCommandArgs(args, {"--fs", "--size-mb"}, {"--json"}, &p, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(CliArgs, ItemReferencesAndNumbers) {
  int32_t d = -1;
  uint32_t i = 0;
  EXPECT_TRUE(ParseItemRef("2:13", &d, &i));
  EXPECT_EQ(d, 2);
  EXPECT_EQ(i, 13u);
  // The last reference is all digits but exceeds 32 bits, so it must not wrap round to another
  // item.
  for (const char* s : {"", ":", "1:", ":1", "a:1", "1:b", "-1:0", "1:2:3", "1:99999999999"}) {
    EXPECT_FALSE(ParseItemRef(s, &d, &i)) << s;
  }
  uint32_t v = 0;
  EXPECT_TRUE(ParseUnsigned("4294967295", &v));
  EXPECT_EQ(v, 4294967295u);
  EXPECT_FALSE(ParseUnsigned("4294967296", &v));
  // strtoul would accept a sign or a leading space; both must be refused here.
  EXPECT_FALSE(ParseUnsigned("+1", &v));
  EXPECT_FALSE(ParseUnsigned(" 1", &v));
}

TEST(JsonWriter, EscapesEverythingADiskMightHold) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"\xc3\xa9", "\"\xc3\xa9\""},                   // valid UTF-8 stays
      {"\xe9", "\"\\u00e9\""},                        // a lone Latin-1 byte
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},             // overlong form
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JsonQuote(in), out);
  JsonWriter w;
  w.BeginObject();
  w.Key("a");
  w.BeginArray();
  w.Number(-1);
  // The largest 64-bit value would print as -1 if it passed through a signed type.
  w.Unsigned(18446744073709551615ull);
  w.Bool(true);
  w.EndArray();
  w.Key("b");
  w.String("x");
  w.EndObject();
  EXPECT_EQ(w.Text(), "{\"a\":[-1,18446744073709551615,true],\"b\":\"x\"}");
}

}  // namespace
}  // namespace zt
