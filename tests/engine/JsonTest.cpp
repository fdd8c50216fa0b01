/*
 * Holds ParseJson to the results of the JSON library's own parser by dumping both to text, which
 * compares member order as well as values. Table generates objects of a chosen size, so that small
 * and large ones are covered. Errors have to give a byte position without quoting the input.
 */
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"

using namespace engine;

namespace {

// The repeated text goes in before the closing brace and must bring its own leading comma:
// Table(1, ",\"b0\":7") gives {"b0":{"Size":0},"b0":7}.
std::string Table(int members, const std::string& repeated = "") {
  std::string text = "{";
  for (int i = 0; i < members; ++i)
    text += (i ? ",\"b" : "\"b") + std::to_string(i) + "\":{\"Size\":" + std::to_string(i) + "}";
  return text + repeated + "}";
}

}  // namespace

TEST(JsonTest, ParsesAsTheLibraryDoesKeepingMemberOrder) {
  const std::string texts[] = {
      "null",
      "true",
      "-12",
      "18446744073709551615",
      "1.5e3",
      "\"t\\u00e9xt\"",
      "[]",
      "{}",
      R"({"z": 1, "a": [1, {"y": null, "b": [true, false]}], "m": "x"})",
      // A repeated key keeps its first place and takes the last value, in small and large objects.
      R"({"a": 1, "b": 2, "a": 3})",
      Table(40, ",\"b3\":7,\"b39\":[1]"),
      Table(3000),
  };
  for (const std::string& text : texts) {
    // Cut to 60 characters because the largest table would flood a failure message.
    SCOPED_TRACE(text.substr(0, 60));
    Json parsed = ParseJson(text);
    EXPECT_EQ(parsed.dump(), Json::parse(text).dump());
  }
  Json table = ParseJson(Table(3000));
  ASSERT_EQ(table.size(), 3000u);
  EXPECT_EQ(table.begin().key(), "b0");
  EXPECT_EQ(table["b2999"]["Size"], 2999);
  EXPECT_EQ(ParseJson(Table(40, ",\"b3\":7"))["b3"], 7);
}

TEST(JsonTest, ErrorsNameThePositionOnly) {
  // In order: a broken literal, an unclosed array, text after the value, empty input and a missing
  // colon.
  const char* texts[] = {"{\"secret\": tru}", "[1, 2", "{} trailing", "", "{\"a\" 1}"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      ParseJson(text);
      ADD_FAILURE() << "no error";
    } catch (const JsonException& e) {
      std::string message = e.what();
      EXPECT_EQ(message.rfind("JSON parse error at byte ", 0), 0u) << message;
      EXPECT_EQ(message.find("secret"), std::string::npos);
    }
  }
}
