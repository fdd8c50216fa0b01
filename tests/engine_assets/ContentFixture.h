// Content for the asset and content-addressing tests: three small bundles, a catalog and the
// runtime settings, placed in an application package ("assets/aa/...") and, when asked, as a
// local copy with different text so a test can tell which copy was loaded.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ProcessState.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/core/Files.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TestEngine.h"
#include "tools/content_writer/ContentWriter.h"

namespace testing_support {

class ContentTest : public EngineTest {
 protected:
  ContentTest() { engine::ProcessState::ResetAll(); }
  ~ContentTest() override { engine::ProcessState::ResetAll(); }

  std::string Dir(const std::string& name) {
    std::string path = m_Work / name;
    engine::Directory::CreateDirectory(path);
    return path;
  }

  // The three bundles, the catalog and the settings under `root` (bundles in "root/bundles");
  // "notes" holds `notes` so tests can tell copies apart. Catalog ids use `bundleRoot`.
  void WriteContent(const std::string& root, const std::string& notes,
                    const std::string& bundleRoot = "{RuntimePath}/bundles") {
    engine::Directory::CreateDirectory(root + "/bundles");
    tools::BundleWriter("warmup")
        .AddJson("mat_a", "Material", {{"shader", "Custom/Scene/Lit"}})
        .AddJson("mat_b", "Material",
                 {{"shader", "Custom/Character/ToonV2"}, {"renderQueue", 2450}})
        .AddJson("cube", "Mesh",
                 {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"triangles", {0, 1, 2}}})
        .AddJson("material_collection", "MaterialCollection",
                 {{"materials", {"mat_a", "mat_b"}}, {"meshes", {"cube"}}})
        .AddText("notes", notes)
        .Write(root + "/bundles/warmup.bundle");
    tools::BundleWriter("shaders")
        .AddJson("shader_lit", "Shader", {{"name", "Custom/Scene/Lit"}})
        .AddJson("shader_toon", "Shader", {{"name", "Custom/Character/ToonV2"}})
        .Write(root + "/bundles/shaders.bundle");
    tools::BundleWriter("scenes")
        .AddScene("scene_bootstrap",
                  engine::ParseJson(
                      R"({"objects": [{"name": "GameRoot", "children": [{"name": "Child"}]}]})"))
        .AddScene("scene_side", engine::ParseJson(R"({"objects": [{"name": "SideRoot"}]})"))
        .Write(root + "/bundles/scenes.bundle");
    tools::CatalogWriter()
        .AddBundleFile("warmup", bundleRoot + "/warmup.bundle", root + "/bundles/warmup.bundle")
        .AddBundleFile("shaders", bundleRoot + "/shaders.bundle", root + "/bundles/shaders.bundle")
        .AddBundleFile("scenes", bundleRoot + "/scenes.bundle", root + "/bundles/scenes.bundle")
        .AddEntry({"material_collection"}, "material_collection", "MaterialCollection", {"warmup"})
        .AddEntry({"notes", "texts"}, "notes", "TextAsset", {"warmup"})
        .AddEntry({"shader_lit", "shaders"}, "shader_lit", "Shader", {"shaders"})
        .AddEntry({"shader_toon", "shaders"}, "shader_toon", "Shader", {"shaders"})
        .AddEntry({"scene_bootstrap"}, "scene_bootstrap", "Scene", {"scenes"})
        .AddEntry({"scene_side"}, "scene_side", "Scene", {"scenes"})
        .Write(root + "/catalog.bundle");
    tools::WriteContentSettings(root + "/settings.json");
  }

  // The content of WriteContent inside the package, as "assets/aa/..."; installs the package.
  void InstallPackagedContent(const std::string& notes = "packaged") {
    std::string root = Dir("packaged");
    WriteContent(root, notes);
    for (const char* file : {"settings.json", "catalog.bundle", "bundles/warmup.bundle",
                             "bundles/shaders.bundle", "bundles/scenes.bundle"})
      AddPackageFile(std::string("assets/aa/") + file, root + "/" + file);
    m_Package.Install();
  }

  void AddPackageFile(const std::string& entry, const std::string& file) {
    auto bytes = engine::File::ReadAllBytes(file);
    m_Package.entries[entry] = std::string(bytes.begin(), bytes.end());
  }

  std::string PackagedUrl(const std::string& relative) {
    return Eng().App().streamingAssetsPath + "/aa/" + relative;
  }

  // Runs frames until the handle is done (at most `frames`). These loads read local files on the
  // main thread, nothing runs elsewhere, so the count is the claim: done within that many frames.
  template <class T>
  bool RunUntilDone(const engine::ContentHandle<T>& handle, int frames = 10) {
    for (int i = 0; i < frames && !handle.IsDone(); ++i) Frame();
    return handle.IsDone();
  }

  TempDir m_Work;
  PackageFixture m_Package;
};

}  // namespace testing_support
