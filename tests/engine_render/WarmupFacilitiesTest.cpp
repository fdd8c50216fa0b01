// What the render layer keeps for a shader warm-up: global keywords before any device exists, the
// main camera by tag, and bundle assets made into render objects.
#include <gtest/gtest.h>

#include "engine/ProcessState.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypeRegistry.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssetTypes.h"
#include "engine/render/Shader.h"
#include "tests/support/TestEngine.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;

namespace {
class WarmupFacilitiesTest : public testing_support::EngineTest {
 protected:
  // The asset types a test registered are set-up, which the process-state reset keeps.
  ~WarmupFacilitiesTest() override {
    // The reset comes first and the built-in types are registered again after it, so a later test
    // in this process finds them.
    engine::ProcessState::ResetAll();
    AssetTypeRegistry::Global().RegisterBuiltInTypes();
  }
};
}  // namespace

TEST_F(WarmupFacilitiesTest, GlobalKeywordsSetWithoutADeviceReachTheFirstDevice) {
  ASSERT_FALSE(CpuDevice::HasCurrent());
  // With no device to hold it, the keyword goes into state kept outside any device, which the
  // query below then reads.
  Shader::EnableKeyword("GLOBAL_CUSTOM_FOG");
  EXPECT_TRUE(Shader::IsKeywordEnabled("GLOBAL_CUSTOM_FOG"));
  {
    // A new device starts with a copy of that state, so keywords enabled during start-up are not
    // lost.
    CpuDevice device;
    EXPECT_TRUE(device.GlobalKeywords().IsEnabled("GLOBAL_CUSTOM_FOG"));
    Shader::DisableKeyword("GLOBAL_CUSTOM_FOG");  // the device's own state from now on
    EXPECT_FALSE(Shader::IsKeywordEnabled("GLOBAL_CUSTOM_FOG"));
  }
  // With the device gone the earlier state answers again. It still has the keyword, because the
  // disable above changed the device's copy alone.
  EXPECT_TRUE(Shader::IsKeywordEnabled("GLOBAL_CUSTOM_FOG"));
}

TEST_F(WarmupFacilitiesTest, TheMainCameraIsTheFirstEnabledOneTaggedSo) {
  // A and B would each be the answer if one check were missing: A is enabled but untagged, B is
  // tagged but disabled. C passes both.
  Eng().Scenes().LoadScene(ParseJson(R"({"objects": [
      {"name": "A", "components": [{"type": "Camera"}]},
      {"name": "B", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
      {"name": "C", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})"),
                           "s", LoadSceneMode::Single);
  ASSERT_NE(GameObject::Find("A"), nullptr);
  ASSERT_NE(GameObject::Find("C"), nullptr);
  EXPECT_EQ(GameObject::Find("A")->Tag(), "Untagged");
  EXPECT_EQ(Camera::Main(), GameObject::Find("C")->GetComponent<Camera>());
  // The tag is read at the time of the call. With C retagged only B still has it, and B is
  // disabled, so the result is null and not a fallback to A.
  GameObject::Find("C")->SetTag("Untagged");
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_THROW(Eng().Scenes().LoadScene(ParseJson(R"({"objects": [{"name": "D", "tag": 5}]})"), "t",
                                        LoadSceneMode::Single),
               JsonException);
}

TEST_F(WarmupFacilitiesTest, RenderAssetTypesMakeDrawableMaterialsAndShadersOfTheirOwn) {
  auto library = std::make_shared<Shader>("Test/WarmupLibrary", 2450);
  library->AddPass(ShaderPass{});
  // The material in the bundle refers to its shader by name, so the shader is registered before
  // the material is loaded.
  ShaderLibrary::Global().Register(library);
  RegisterRenderAssetTypes();
  std::string path = m_Data / "render.bundle";
  tools::BundleWriter("render")
      .AddJson("known", "Material",
               {{"shader", "Test/WarmupLibrary"},
                {"floats", {{"_Cutoff", 0.5}}},
                {"keywords", {"_NORMALMAP"}}})
      .AddJson("unknown", "Material", {{"shader", "Custom/Scene/Lit"}})
      .AddJson("shader", "Shader", {{"name", "Test/WarmupLibrary"}})
      .AddJson("tri", "Mesh",
               {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"triangles", {0, 1, 2}}})
      .Write(path);
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);

  auto known = bundle->LoadAsset<Material>("known");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->GetShader(), library);
  EXPECT_EQ(known->RenderQueueValue(), 2450);
  EXPECT_EQ(known->GetFloat("_Cutoff"), 0.5f);
  EXPECT_TRUE(known->Keywords().IsEnabled("_NORMALMAP"));
  // A shader name the library does not know still gives a material. Its shader carries the
  // requested name and has no passes.
  auto unknown = bundle->LoadAsset<Material>("unknown");
  ASSERT_TRUE(unknown && unknown->GetShader());
  EXPECT_EQ(unknown->GetShader()->Name(), "Custom/Scene/Lit");
  EXPECT_EQ(unknown->PassCount(), 0) << "content this device cannot run draws nothing";
  ASSERT_TRUE(bundle->LoadAsset<Mesh>("tri"));
  EXPECT_EQ(bundle->LoadAsset<Mesh>("tri")->TriangleCount(), 1);

  auto shader = bundle->LoadAsset<Shader>("shader");
  ASSERT_TRUE(shader);
  // Same name and pass count but a separate object, which the bundle can destroy without touching
  // the library's.
  EXPECT_NE(shader, library);
  EXPECT_EQ(shader->PassCount(), 1);
  // Passing true also destroys the assets loaded from the bundle. The shared pointer held here
  // keeps the object's memory, so its liveness can still be asked.
  bundle->Unload(true);
  EXPECT_FALSE(shader->IsAlive());
  EXPECT_TRUE(library->IsAlive()) << "unloading the bundle leaves the library's shader";
}
