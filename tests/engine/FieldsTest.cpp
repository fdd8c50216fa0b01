/*
 * Exercises the field tables that tie JSON keys to struct members, for reading and for writing.
 * Config mixes several kinds of member, some with defaults other than zero so that a missing key
 * shows, and nests Info both in a list of pairs and in an optional. ParseRecord fills a Config
 * from text, WriteRecord turns it back into JSON, and FieldsOf gives the metadata of the table.
 * Bad input has to surface as JsonException.
 */
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Fields.h"

using namespace engine;

namespace {

struct Info {
  std::string HashCode;
  std::int64_t Size = 0;
  static void DescribeFields(FieldTable<Info>& f) {
    f.Field("HashCode", &Info::HashCode);
    f.Field("Size", &Info::Size);
  }
};

// Holds no data: the tests look only at whether a field carries it.
struct Marker : FieldAttribute {
  std::string_view TypeName() const override { return "Marker"; }
};

struct Config {
  int VersionId = 0;
  bool OpenHotUpdate = true;
  bool is_allow = false;
  std::string Language = "zh_tw";
  float Scale = 1.0f;
  std::vector<std::string> Names;
  // A list of pairs takes a JSON object member by member in file order, so "z" can stay ahead of
  // "a"; a std::map would sort them.
  std::vector<std::pair<std::string, Info>> Bundles;
  std::optional<Info> Extra;

  static void DescribeFields(FieldTable<Config>& f) {
    f.Field("VersionId", &Config::VersionId);
    f.Field("OpenHotUpdate", &Config::OpenHotUpdate);
    // Only a JSON true qualifies; anything else reads as false.
    f.Field("is_allow", &Config::is_allow,
            [](const Json& j) { return j.is_boolean() && j.get<bool>(); });
    f.Field("Language", &Config::Language).FormerName("Lang").Attribute<Marker>();
    f.Field("Scale", &Config::Scale);
    f.Field("Names", &Config::Names);
    f.Field("Bundles", &Config::Bundles);
    f.Field("Extra", &Config::Extra);
  }
};

}  // namespace

TEST(FieldsTest, MissingKeysKeepDefaultsAndPresentKeysAreRead) {
  // "Lang" reaches Language through its former name, the integer 2 is accepted for a float, and a
  // null leaves the optional empty.
  Config c = ParseRecord<Config>(R"({"VersionId": 7, "Lang": "en", "Scale": 2,
      "Bundles": {"z": {"HashCode": "aa", "Size": 5}, "a": {"Size": 6}}, "Extra": null})");
  EXPECT_EQ(c.VersionId, 7);
  EXPECT_TRUE(c.OpenHotUpdate);
  EXPECT_EQ(c.Language, "en");
  EXPECT_FLOAT_EQ(c.Scale, 2.0f);
  ASSERT_EQ(c.Bundles.size(), 2u);
  EXPECT_EQ(c.Bundles[0].first, "z");  // file order kept
  EXPECT_EQ(c.Bundles[1].second.Size, 6);
  EXPECT_FALSE(c.Extra.has_value());

  // Writing keeps the order of the table and of the bundle pairs.
  EXPECT_EQ(DumpJson(WriteRecord(c)["Bundles"]),
            R"({"z":{"HashCode":"aa","Size":5},"a":{"HashCode":"","Size":6}})");
}

TEST(FieldsTest, ReadersOwnRuleWins) {
  EXPECT_TRUE(ParseRecord<Config>(R"({"is_allow": true})").is_allow);
  // The field's own reader replaces the usual type check, so a string gives false here, where
  // OpenHotUpdate would raise an error for a value that is not a boolean.
  EXPECT_FALSE(ParseRecord<Config>(R"({"is_allow": "true"})").is_allow);
  EXPECT_FALSE(ParseRecord<Config>(R"({"is_allow": 1})").is_allow);
}

TEST(FieldsTest, WrongTypesAndRangesAreErrorsNamingTheField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // 4294967296 is 2^32 and would wrap to 0 in 32 bits, so it must be refused. For nested values
  // the name in the message is a path: "Names[1]" for a list element, "Bundles.x.Size" for a
  // member of a pair's value.
  const Case cases[] = {
      {R"({"VersionId": "101"})", "field 'VersionId': expected an integer, got string"},
      {R"({"VersionId": 1.5})", "field 'VersionId': expected an integer, got number"},
      {R"({"VersionId": 4294967296})",
       "field 'VersionId': the number does not fit a 32-bit integer"},
      {R"({"OpenHotUpdate": null})", "field 'OpenHotUpdate': expected a boolean, got null"},
      {R"({"Names": ["a", 2]})", "field 'Names[1]': expected a string, got number"},
      {R"({"Bundles": {"x": {"Size": "big"}}})", "field 'Bundles.x.Size': expected an integer"},
      {R"([])", "field '(root)': expected an object, got array"},
  };
  for (const Case& c : cases) {
    try {
      ParseRecord<Config>(c.json);
      ADD_FAILURE() << c.json;
    } catch (const JsonException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(FieldsTest, ParseErrorsGivePositionOnlyNeverTheInput) {
  try {
    ParseJson(R"({"CenterSecret": "s3cr3t-canary", oops})");
    FAIL();
  } catch (const JsonException& e) {
    // The input may hold secrets and error messages tend to end up in logs, so the text may give a
    // position but no piece of what was parsed.
    std::string m = e.what();
    EXPECT_NE(m.find("JSON parse error at byte"), std::string::npos);
    EXPECT_EQ(m.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(m.find("oops"), std::string::npos);
  }
  // A number past a double's range is a parse error too, not another kind of exception.
  EXPECT_THROW(ParseJson(R"({"Size": 1e309})"), JsonException);
  // The largest finite double is about 1.8e308, so both numbers are out of range, one nested in an
  // object and one standing alone.
  EXPECT_THROW(ParseJson("-1e400"), JsonException);
}

TEST(FieldsTest, FieldMetadataIsReadable) {
  const FieldInfo* info = FieldsOf<Config>().Info("Language");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->formerNames, (std::vector<std::string>{"Lang"}));
  ASSERT_NE(info->GetAttribute<Marker>(), nullptr);
  ASSERT_NE(FieldsOf<Config>().Info("VersionId"), nullptr);
  // The attribute was attached to Language alone, so asking another field for it gives null.
  EXPECT_EQ(FieldsOf<Config>().Info("VersionId")->GetAttribute<Marker>(), nullptr);
  // One entry for each Field call in Config's table; adding a field there changes this number.
  EXPECT_EQ(FieldsOf<Config>().Infos().size(), 8u);
}
