#include "platform/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tspot::platform;
using namespace std::string_literals;
using Json = nlohmann::ordered_json;

// What JsonRead gives for a string literal of JSON text, or "<refused>".
std::string ReadString(const std::string& literal) {
  const auto v = JsonRead(literal);
  if (!v) return "<refused>";
  return v->is_string() ? v->get<std::string>() : "<not a string>";
}

TEST(JsonRead, StrayBytesComeBackFromTheirEscapesAndAsThemselves) {
  struct Case {
    std::string json, bytes;
  };
  const Case cases[] = {
      {R"("a\udcffb")",
       "a\xFF"
       "b"},
      {R"("\uDC80\udcC3")", "\x80\xC3"},                 // hex digits of either case
      {"\"a\xFF\xC3\"", "a\xFF\xC3"},                    // raw bytes that are not UTF-8
      {R"("\u00ff")", "\xC3\xBF"},                       // U+00FF itself is not a stray byte
      {R"("\u0000x\u0000")", "\0x\0"s},                  // NUL, also beside a stray byte:
      {R"("\u0000\udc80\u0000\u0000")", "\0\x80\0\0"s},  // nothing is ambiguous
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},         // a pair
      {R"("\\udcff")", "\\udcff"},                       // an escaped backslash, then text
      {R"("caf\u00e9 \t\"")", "caf\xC3\xA9 \t\""},
      {R"("\udc7f")", "<refused>"},  // a low surrogate that stands for no stray byte
      {R"("\udd00")", "<refused>"},
      {R"("\ud83d")", "<refused>"},               // a high surrogate alone
      {R"("\ud83d\udcff")", "\xF0\x9F\x93\xBF"},  // the pair wins: it was never a stray byte
      {"\"a\nb\"", "<refused>"},                  // a raw control character
  };
  for (const Case& c : cases) EXPECT_EQ(ReadString(c.json), c.bytes) << c.json;
}

TEST(JsonRead, RefusesWhatIsNotJson) {
  for (const std::string bad :
       {"", "{", "{\"a\":}", "{\"a\":1,}", "\\udc80", "{\"a\":1} x", "[1,]", "nul", "{\"a\" 1}"})
    EXPECT_FALSE(JsonRead(bad).has_value()) << bad;
  EXPECT_TRUE(JsonRead(" {\"a\": [1, true, null, \"x\"]} ").has_value());
}

// Every byte string survives writing and reading, in values and in keys.
TEST(JsonWrite, ByteStringsRoundTripInValuesAndKeys) {
  const std::string names[] = {
      "plain",
      "\xFF\xFE",
      "\xC0\xAF",                  // overlong "/"
      "\xED\xA0\x80",              // an encoded surrogate
      "\xE2\x82",                  // cut short
      "line\nbreak\ttab\x01\x7F",  // control characters
      "\0nul\0"s,
      "mixed caf\xC3\xA9 \xF0\x9F\x98\x80 \xFF",
      "\xF0\x9F\x98",  // the start of a four-byte character
  };
  for (const std::string& name : names) {
    Json v = Json::object();
    v[name] = name;
    v["list"] = Json::array({name, 1, false});
    std::string text;
    JsonWrite(text, v);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto back = JsonRead(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, v) << text;
    std::string again;
    JsonWrite(again, *back);
    EXPECT_EQ(again, text);
  }
}

TEST(JsonWrite, LaysOutAsAsked) {
  const Json v = {{"n", 1},
                  {"s", "a\xFF"},
                  {"none", nullptr},
                  {"big", uint64_t{18446744073709551615u}},
                  {"neg", -5},
                  {"list", Json::array({Json{{"a", true}}, Json{{"b", false}}})},
                  {"empty", Json::array()}};
  std::string compact, spaced, lines;
  JsonWrite(compact, v);
  EXPECT_EQ(compact, R"({"n":1,"s":"a\udcff","none":null,"big":18446744073709551615,"neg":-5,)"
                     R"("list":[{"a":true},{"b":false}],"empty":[]})");
  JsonWrite(spaced, v, {", ", ": ", -1});
  EXPECT_EQ(spaced,
            R"({"n": 1, "s": "a\udcff", "none": null, "big": 18446744073709551615, "neg": -5, )"
            R"("list": [{"a": true}, {"b": false}], "empty": []})");
  JsonWrite(lines, Json{{"files", Json::array({1, Json::array({2, 3})})}}, {", ", ": ", 4});
  EXPECT_EQ(lines, "{\"files\": [\n    1,\n    [\n      2,\n      3]]}");
}

}  // namespace
