// The package's project settings: the layers and sorting layers it names, and what it cannot name.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ApplicationPackage.h"
#include "engine/core/Layers.h"
#include "engine/core/ZipArchive.h"
#include "tools/process/TempDir.h"

namespace {

using namespace engine;

TEST(ApplicationPackageTest, ProjectSettingsTakeOnlyTheLayersTheyCanName) {
  tools::TempDir dir;
  ZipWriter zip;
  zip.Add("app.json", std::string_view(R"({"identifier": "com.example.game", "version": "1.0.0",
                                            "platform": "Android"})"));
  // An index or id past 32 bits is no layer: cut to its low bits it would name another one.
  zip.Add("project.json", std::string_view(R"({
    "layers": {"Water": 4, "Past32Bits": 4294967299, "Negative": -1, "Text": "5"},
    "sortingLayers": [{"name": "Front", "id": 7}, {"name": "Far", "id": 4294967303},
                      {"name": "Huge", "id": 18446744073709551615}]})"));
  const std::string path = dir / "app.apk";
  zip.Write(path);
  LayerTable layers;
  SortingLayerTable sorting;
  ApplicationPackage::Open(path)->ApplyProjectSettings(layers, sorting);

  EXPECT_EQ(layers.NameToLayer("Water"), 4);
  for (const char* name : {"Past32Bits", "Negative", "Text"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(layers.NameToLayer(name), -1);
  }
  EXPECT_EQ(sorting.NameToID("Front"), 7);
  EXPECT_EQ(sorting.IDToName(7), "Front");
  for (const char* name : {"Far", "Huge"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(sorting.NameToID(name), 0);
  }
  EXPECT_EQ(sorting.Layers().size(), 2u);  // "Default" and "Front"
}

}  // namespace
