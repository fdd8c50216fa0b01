// The one process-state reset: every piece of process-wide state of the engine and the libraries,
// changed as a boot or the game code would change it, is back at a fresh process's value after a
// single reset; and the libraries are registered in dependency order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boot/AOT.h"
#include "content/AAMgr.h"
#include "engine/ProcessState.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleSettings.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/assets/Resources.h"
#include "engine/device/AnalyticsClient.h"
#include "engine/device/AndroidJava.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderWarmup.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/planar_reflection/PlanarReflection.h"
#include "render_features/portrait/RenderPortraitFeature.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"
#include "render_features/twist_shadow/TwistShadowFeature.h"
#include "render_features/ui_blur/UIBlurFeature.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_capture/UICaptureFeature.h"
#include "render_features/ui_model/UIDrawModelFeature.h"
#include "startup_ui/AAShaderWarmup.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TestEngine.h"
#include "tools/ProcessReset.h"
#include "tools/SimulatedDevice.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;
using GameAOT::AOT;
using RendererFeatures::UIBlur::UIBlurFeature;
using RendererFeatures::UIRender::UIRenderFeature;

namespace {

struct Piece {
  const char* name;
  std::function<void()> change;
  std::function<bool()> fresh;
};

class ProcessResetTest : public testing_support::EngineTest {
 protected:
  ProcessResetTest() { tools::ResetProcessState(); }
  ~ProcessResetTest() override {
    m_Engine.reset();
    tools::ResetProcessState();
  }

  // A row for the feature-created-last pointer of a feature type: the feature is created, as its
  // renderer would, and outlives the reset.
  template <class F>
  Piece Instance(const char* name, std::function<const void*()> instance) {
    return {name,
            [this] {
              m_Features.push_back(std::make_unique<F>());
              m_Features.back()->Create();
            },
            [instance] { return instance() == nullptr; }};
  }

  testing_support::PackageFixture m_Package;
  std::vector<std::unique_ptr<ScriptableRendererFeature>> m_Features;
};

TEST_F(ProcessResetTest, OneResetPutsBackTheStateOfEveryLibrary) {
  ASSERT_FALSE(CpuDevice::HasCurrent()) << "global keywords are set without a device here";
  const std::string bundle = DataPath() + "/probe.bundle";
  const std::vector<Piece> pieces = {
      // The engine.
      {"content addressing: the internal-id transform",
       [] {
         ContentAddressing::SetInternalIdTransform(
             [](const ResourceLocation& l) { return l.internalId; });
       },
       [] { return !ContentAddressing::HasInternalIdTransform(); }},
      {"asset bundles: a loaded bundle",
       [&] {
         tools::BundleWriter("probe").AddText("note", "x").Write(bundle);
         ASSERT_NE(AssetBundle::LoadFromFile(bundle), nullptr);
       },
       [] { return AssetBundle::GetAllLoadedAssetBundles().empty(); }},
      {"asset bundles: the memory budget", [] { AssetBundleSettings::SetMemoryBudgetKB(16384); },
       [] { return AssetBundleSettings::MemoryBudgetKB() == 0; }},
      {"managed runtime: a loaded assembly",
       [] { ManagedRuntime::LoadAssembly(tools::BuildAssemblyImage("Game", "code")); },
       [] { return ManagedRuntime::LoadedAssemblies().empty(); }},
      {"resources: the application package", [this] { m_Package.Install(); },
       [] { return Resources::Package() == nullptr; }},
      {"Android classes",
       [] {
         JavaEnvironment::DefineClass({"com.example.Probe", {}, {}});
       },
       [] { return JavaEnvironment::Find("com.example.Probe") == nullptr; }},
      {"analytics client", [] { AnalyticsClient::Instance().Identify("probe"); },
       [] {
         return AnalyticsClient::Instance().Calls().empty() &&
                AnalyticsClient::Instance().DistinctId().empty();
       }},
      {"shader warm-up records",
       [] {
         ShaderWarmup::WarmupShaderFromCollection(ShaderVariantCollectionAsset("probe"),
                                                  Shader("Probe/Shader"), {});
       },
       [] { return ShaderWarmup::Records().empty(); }},
      {"lightmaps",
       [] {
         LightmapSettings::SetLightmaps({LightmapData{}});
         LightmapSettings::SetMode(LightmapsMode::NonDirectional);
       },
       [] {
         return LightmapSettings::Lightmaps().empty() &&
                LightmapSettings::Mode() == LightmapsMode::CombinedDirectional;
       }},
      {"global keywords set before a device", [] { Shader::EnableKeyword("PROBE_KEYWORD"); },
       [] { return !Shader::DetachedGlobalKeywords().IsEnabled("PROBE_KEYWORD"); }},
      {"render assets", [] { RenderAssets::Global().Add(std::make_shared<Mesh>("Probe")); },
       [] { return RenderAssets::Global().FindMesh("Probe") == nullptr; }},
      {"display: the sRGB copy", [] { Display::Main().SetRequiresSrgbBlitToBackbuffer(true); },
       [] { return !Display::Main().RequiresSrgbBlitToBackbuffer(); }},

      // The bootstrap.
      {"AOT: the folders",
       [] {
         AOT::s_UpdateDir = "/probe/uasset";
         AOT::s_PackageDir = "/probe/package";
       },
       [] { return AOT::s_UpdateDir.empty() && AOT::s_PackageDir.empty(); }},
      {"AOT: the start flags", [] { AOT::s_loadDllFlag = AOT::WaitCg | AOT::CgDone; },
       [] { return AOT::s_loadDllFlag == 0; }},
      {"AOT: the intro's played marker", [] { AOT::s_playedCgTxtName = "probe.txt"; },
       [] { return AOT::s_playedCgTxtName == "../../playedCg.txt"; }},
      {"AOT: the debug switch and the external folder",
       [] {
         AOT::openDebug = true;
         AOT::android_external = "/sdcard/probe";
       },
       [] { return !AOT::openDebug && AOT::android_external.empty(); }},
      {"AOT: the network-dialog address", [] { AOT::s_NetWorkDialogUrl = "http://127.0.0.1:1/"; },
       [] { return AOT::s_NetWorkDialogUrl == "https://www.example.com/"; }},

      // The content library.
      {"update manager: the instance", [] { AAMgr::Instance().appleReview = true; },
       [] { return !AAMgr::Instance().appleReview; }},
      {"update manager: the internal-id cache",
       [] { AAMgr::GetInternalCache()["probe"] = "/probe"; },
       [] { return AAMgr::GetInternalCache().empty(); }},

      // The start-up screens.
      {"shader warm-up: the instance", [] { AAShaderWarmup::Instance().shaderList = {"probe"}; },
       [] { return AAShaderWarmup::Instance().shaderList.empty(); }},

      // The render features: the instances first, since creating the UI render feature resets
      // its flags.
      Instance<RenderPortraitFeature>("RenderPortraitFeature::Instance",
                                      [] { return RenderPortraitFeature::Instance; }),
      Instance<ScreenSpacePlanarReflectionsFeature>(
          "ScreenSpacePlanarReflectionsFeature::instance",
          [] { return ScreenSpacePlanarReflectionsFeature::instance; }),
      Instance<PlanarReflection>("PlanarReflection::s_Instance",
                                 [] { return PlanarReflection::s_Instance; }),
      Instance<GlobalRenderSetting>("GlobalRenderSetting::instance",
                                    [] { return GlobalRenderSetting::instance(); }),
      Instance<SobelOutlineFeature>("SobelOutlineFeature::instance",
                                    [] { return SobelOutlineFeature::instance(); }),
      Instance<UICaptureFeature>("UICaptureFeature::Instance",
                                 [] { return UICaptureFeature::Instance(); }),
      Instance<UIDrawModelFeature>("UIDrawModelFeature::Instance",
                                   [] { return UIDrawModelFeature::Instance(); }),
      Instance<UIRenderFeature>("UIRenderFeature::instance",
                                [] { return UIRenderFeature::instance(); }),
      Instance<UIBlurFeature>("UIBlurFeature::instance", [] { return UIBlurFeature::instance(); }),
      {"twist shadow request",
       [] {
         TwistShadowFeature::isOn = true;
         TwistShadowFeature::planeY = 2.0f;
         TwistShadowFeature::twistShadowColor = Rgba{1.0f, 0.0f, 0.0f, 1.0f};
         TwistShadowFeature::circleRadius = 3.0f;
         TwistShadowFeature::mode = TwistShadowMode::Planar;
       },
       [] {
         return !TwistShadowFeature::isOn && TwistShadowFeature::planeY == 0.0f &&
                TwistShadowFeature::twistShadowColor == Rgba{0.0f, 0.0f, 0.0f, 1.0f} &&
                TwistShadowFeature::circleRadius == 1.0f &&
                TwistShadowFeature::mode == TwistShadowMode::Circle;
       }},
      {"post-process copy mask", [] { PostProcessExFeature::copyMask = 2; },
       [] { return PostProcessExFeature::copyMask == 0; }},
      {"custom render scale",
       [] {
         RenderPipelineEx::SetUseCustomRenderScale(true);
         RenderPipelineEx::SetCustomRenderScale(0.5f);
         RenderPipelineEx::SetUseAvatarResolution(true);
       },
       [] {
         return !RenderPipelineEx::useCustomRenderScale() &&
                RenderPipelineEx::customRenderScale() == 1.0f &&
                !RenderPipelineEx::useAvatarResolution();
       }},
      {"UI render feature: users and the full-screen flag",
       [] {
         UIRenderFeature::Use();
         UIRenderFeature::SetFullScreen(true);
       },
       [] {
         return UIRenderFeature::Usage() == 0 && UIRenderFeature::IsDirty() &&
                !UIRenderFeature::IsReadyFlag() && !UIRenderFeature::IsFullScreen();
       }},
      {"UI blur feature: users", [] { UIBlurFeature::Use(); },
       [] {
         return UIBlurFeature::Usage() == 0 && UIBlurFeature::IsDirty() &&
                !UIBlurFeature::IsReady();
       }},

      // The tools.
      {"simulated device: its classes and bridge calls",
       [] {
         tools::SimulatedDeviceOptions device;
         device.bridge = true;
         tools::SimulatedDevice::Install(device);
         AndroidJavaClass(AOT::kBridgeClass).CallStatic("TrackEvent", "probe", "{}");
       },
       [] {
         return tools::SimulatedDevice::BridgeCalls().empty() &&
                JavaEnvironment::Find(AOT::kBridgeClass) == nullptr;
       }},
  };

  for (const Piece& piece : pieces) ASSERT_TRUE(piece.fresh()) << piece.name << ": not fresh";
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    piece.change();
    ASSERT_FALSE(piece.fresh()) << "the change changed nothing";
  }
  tools::ResetProcessState();
  for (const Piece& piece : pieces) EXPECT_TRUE(piece.fresh()) << piece.name;

  // Dependency order: a library's reset runs before those of the libraries it uses.
  EXPECT_EQ(ProcessState::Names(),
            (std::vector<std::string>{"engine", "boot", "content", "startup_ui", "render_features",
                                      "tools"}));
}

}  // namespace
