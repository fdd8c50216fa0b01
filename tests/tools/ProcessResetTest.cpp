// The one process-state reset: every piece of process-wide state of the engine and the libraries,
// changed as a boot or the game code would change it, is back at a fresh process's value after a
// single reset; and the libraries are registered in dependency order. Each field a library's reset
// puts back has a row, read through what the system does with it where the system reads it.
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
#include "engine/core/Application.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Profiler.h"
#include "engine/device/AnalyticsClient.h"
#include "engine/device/AndroidJava.h"
#include "engine/net/HttpClient.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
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

// Nothing in the system fills or reads AAMgr::_privateNames, so the test names it through an
// explicit instantiation, where the language does not check access.
std::vector<std::string>* g_PrivateNames = nullptr;
// The private member is named only in the argument list of the instantiation below, the one place
// where access is not checked; in here it is just the parameter Names.
template <std::vector<std::string>* Names>
struct PrivateNamesOf {
  // The comma expression stores the address and then yields true for s_Bound. The null of
  // g_PrivateNames is constant initialization, which comes before any dynamic initialization, so
  // it cannot overwrite the address stored here.
  static inline const bool s_Bound = (g_PrivateNames = Names, true);
};
// An explicit instantiation also defines the static members, so s_Bound's initializer runs. An
// implicit one would leave s_Bound undefined until something used it, and the pointer would stay
// null.
template struct PrivateNamesOf<&AAMgr::_privateNames>;

// The first scene of a boot: the bootstrap, and "UI" with the camera its screens go on.
constexpr const char* kFirstScene = R"({"objects": [
  {"name": "Bootstrap", "components": [{"type": "AOT"}]},
  {"name": "UI", "children": [{"name": "UICamera", "components": [{"type": "Camera"}]}]}]})";

// A URL scheme whose transfers never end, so a request stays in flight whatever frames run.
struct SilentScheme : SchemeHandler {
  // The sink is left untouched and the transfer is a bare base object, so this handler never
  // reports data, an error or an end for the request.
  std::unique_ptr<Transfer> Start(const TransferRequest&, TransferSink&) override {
    return std::make_unique<Transfer>();
  }
  bool Poll() override { return false; }
};

// The hooks are empty because a row needs only the address: a listener that is not null is the
// whole change.
struct NoProfiler : ProfilerListener {
  void BeginSample(std::string_view) override {}
  void EndSample(std::string_view) override {}
};

// One row of state. `fresh` must be true in a reset process, false right after `change`, and true
// again after a reset. It runs several times, so a reading must not itself put the state back or
// spoil a later reading.
struct Piece {
  const char* name;
  std::function<void()> change;
  std::function<bool()> fresh;
};

class ProcessResetTest : public testing_support::EngineTest {
 protected:
  // The reset here makes each test start from fresh values even when earlier tests in the same
  // process left state behind; otherwise the first reading of a row could fail for a reason
  // outside the test.
  ProcessResetTest() { tools::ResetProcessState(); }
  ~ProcessResetTest() override {
    // The engine goes first, so whatever its teardown still changes is covered by the reset after
    // it. Both run in the destructor's body, before the members die, so the process-wide pointers
    // to m_Profiler and to the features are dropped while those objects are still alive.
    m_Engine.reset();
    tools::ResetProcessState();
  }

  // A row for the feature-created-last pointer of a feature type: the feature is created, as its
  // renderer would, and outlives the reset.
  template <class F>
  Piece Instance(const char* name, std::function<const void*()> instance) {
    // The feature is kept in m_Features, so it is still alive at the last reading. A null pointer
    // there is the reset's work and cannot come from the feature's destruction.
    return {name,
            [this] {
              m_Features.push_back(std::make_unique<F>());
              m_Features.back()->Create();
            },
            [instance] { return instance() == nullptr; }};
  }

  // Loads the first scene and runs the frame in which the bootstrap starts, with analytics on
  // and the loading screen's template in the package.
  void StartBootstrap() {
    // The component types are registered first because the scene names "AOT" as a type, and the
    // package is installed before the scene loads so that its config and template are there when
    // the bootstrap starts. The load only builds the scene; the one Frame() is what runs the
    // start.
    GameAOT::RegisterBootComponents();
    m_Package.SetResource("assetconfig.json", R"({"VersionId": 1, "TDAppId": "td-app"})");
    m_Package.SetResource(
        "HotUpdate/Loading.prefab.json",
        R"({"objects": [{"name": "Loading", "components": [{"type": "Canvas"}]}]})");
    m_Package.Install();
    Eng().Scenes().LoadScene(ParseJson(kFirstScene), "Launch", LoadSceneMode::Single);
    Frame();
  }
  // The managed-code bundle's first place (the debug folder), with one assembly.
  std::string DllBundlePath() const { return DataPath() + "/vd/" + AOT::CSharpDllBundleName; }
  void WriteDllBundle() {
    // The folder is made first, as the bundle is written into it. The hot-update list names
    // "Game.dll", and the assembly is stored under that same name so that the list leads to it;
    // the patched list is empty.
    Directory::CreateDirectory(DataPath() + "/vd");
    tools::BundleWriter("csharpdll")
        .AddText(AOT::PatchedAOTAssemblyList, "")
        .AddText(AOT::HotUpdateAssemblyList, "Game.dll")
        .AddBytes("Game.dll", tools::BuildAssemblyImage("Game", "code"))
        .Write(DllBundlePath());
  }
  // The device id a first computation gives now.
  static std::string DeviceIdNow() {
    // This goes to the sources and not through GetDeviceId, which holds on to its first answer.
    // Where the Android id cannot be had, the call throws and the system's identifier is used in
    // its place.
    try {
      return AOT::GetAndroidCustomId();
    } catch (const std::exception&) {
      return SystemInfo::DeviceUniqueIdentifier();
    }
  }

  testing_support::PackageFixture m_Package;
  std::vector<std::unique_ptr<ScriptableRendererFeature>> m_Features;
  NoProfiler m_Profiler;
  // Weak, so that the test does not keep the bundle open itself: it expires only when the last
  // real owner has let go. An empty one also counts as expired, which makes the row read as fresh
  // before its change.
  std::weak_ptr<AssetBundle> m_DllBundle;
};

TEST_F(ProcessResetTest, OneResetPutsBackTheStateOfEveryLibrary) {
  // With a current device the keyword would not be expected among the detached keywords, which is
  // where the keyword row looks for it.
  ASSERT_FALSE(CpuDevice::HasCurrent()) << "global keywords are set without a device here";
  ASSERT_NE(g_PrivateNames, nullptr);
  const std::string bundle = DataPath() + "/probe.bundle";
  // The order of the rows matters. Their changes pile up without a reset between them, so a later
  // row runs in the state the earlier ones left, and no row may undo the change of one above it.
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
         // An ASSERT in a lambda leaves only the lambda, not the test. A failed load still stops
         // the test, because the row then reads as fresh and the check after the change fails.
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
      {"display: the size and the back buffer",
       [] {
         // The changed size and the red fill are both far from the start values, 1280 by 720 and a
         // pixel of all zeros, so the size and the contents of the back buffer are each seen to
         // come back.
         Display::Main().SetSize(64, 32);
         Display::Main().Backbuffer().FillColor(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
       },
       [] {
         Display& display = Display::Main();
         return display.Width() == 1280 && display.Height() == 720 &&
                display.Backbuffer().GetColor(0, 0) == glm::vec4(0.0f);
       }},
      {"profiler listener", [this] { Profiler::SetListener(&m_Profiler); },
       [] { return Profiler::Listener() == nullptr; }},
      {"render settings: the sun",
       [this] {
         // The boots further down load their scene in Single mode, which clears out ordinary scene
         // objects. If the light went with them, the sun could read as null at the end without the
         // reset having done anything.
         GameObject* sun = GameObject::Create("Sun");
         Eng().Scenes().DontDestroyOnLoad(*sun);  // through the boots below
         RenderSettings::SetSun(sun->AddComponent<Light>());
       },
       [] { return RenderSettings::Sun() == nullptr; }},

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
      {"AOT: the network-dialog request in flight",
       [] {
         // The scheme is registered before the address that uses it is requested. Since the
         // request cannot finish, the frames of the later boots leave it in flight, and a count of
         // 0 at the end has to come from the reset.
         HttpClient::Acquire()->RegisterScheme("silent", std::make_shared<SilentScheme>());
         AOT::s_NetWorkDialogUrl = "silent://dialog";
         AOT::TriggerNetWorkDialog();
       },
       [] { return HttpClient::Acquire()->InFlight() == 0; }},
      {"AOT: the device id, computed once",
       [this] {
         (void)AOT::GetDeviceId();
         // The id was computed on the line above, so GetDeviceId keeps the old value while
         // DeviceIdNow gives 32 sevens. The two agree again only once a reset makes GetDeviceId
         // compute anew.
         Eng().Device().deviceUniqueIdentifier = std::string(32, '7');
       },
       [] { return AOT::GetDeviceId() == DeviceIdNow(); }},
      {"AOT: the started bootstrap (its instance, analytics, the managed-code bundle's places)",
       [this] { StartBootstrap(); },
       [] {
         return AOT::s_Instance == nullptr && !AOT::IsEnableTDSDK() &&
                AOT::BundleLoadPaths().empty();
       }},
      {"AOT: the open managed-code bundle",
       [this] {
         // The bundle is on disk before the bootstrap starts and the load looks for it.
         // LoadDllBytes then opens it and leaves it open, which is the state this row is about.
         WriteDllBundle();
         StartBootstrap();
         ASSERT_NE(AOT::LoadDllBytes(AOT::HotUpdateAssemblyList), nullptr);
         // The probe bundle of an earlier row is loaded too, so the right one is picked by its
         // path. If none matched, m_DllBundle would stay empty, the row would read as fresh, and
         // the check after the change would fail.
         for (const auto& loaded : AssetBundle::GetAllLoadedAssetBundles())
           if (loaded->Path() == DllBundlePath()) m_DllBundle = loaded;
       },
       [this] { return m_DllBundle.expired(); }},

      // The content library.
      {"update manager: the instance", [] { AAMgr::Instance().appleReview = true; },
       [] { return !AAMgr::Instance().appleReview; }},
      {"update manager: the internal-id cache",
       [] { AAMgr::GetInternalCache()["probe"] = "/probe"; },
       [] { return AAMgr::GetInternalCache().empty(); }},
      {"update manager: the private names", [] { g_PrivateNames->push_back("probe"); },
       [] { return g_PrivateNames->empty(); }},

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
         // The start values are not all zeros: the colour is opaque black and the radius is 1. A
         // reset that merely zeroed the fields would fail here.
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
         // The fresh scale is 1, not 0, and it is read apart from the switch that turns it on, so
         // putting back the switch alone is not enough.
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
         // A fresh feature is dirty and not ready. A reset that set every flag to false would
         // leave it looking up to date, and this reading would fail.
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
         // The device is installed with its bridge before the call, which needs the bridge class
         // to exist. The call leaves a record, so the reset has both a class and a call list to
         // clear.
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

  // All rows are read before the first change, in a loop of their own, because one change can
  // touch the state of several rows: a boot alone sets the instance, the analytics and the
  // bundle's places.
  for (const Piece& piece : pieces) ASSERT_TRUE(piece.fresh()) << piece.name << ": not fresh";
  // Each row is read again right after its own change. Without this, a change that had no effect
  // would let the row pass at the end whatever the reset did.
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    piece.change();
    ASSERT_FALSE(piece.fresh()) << "the change changed nothing";
  }
  // One call has to undo all the changes together. The readings after it use EXPECT, so a single
  // run names every row that did not come back.
  tools::ResetProcessState();
  for (const Piece& piece : pieces) EXPECT_TRUE(piece.fresh()) << piece.name;

  // Dependency order: a library's reset runs before those of the libraries it uses.
  EXPECT_EQ(ProcessState::Names(),
            (std::vector<std::string>{"engine", "boot", "content", "startup_ui", "render_features",
                                      "tools"}));
}

// State that only a step which changes it can read (the managed-code load stops for good once it
// failed): each row is read in a freshly reset process, after its change, and after its change
// and one reset, with a reset before every reading.
TEST_F(ProcessResetTest, OneResetPutsBackWhatOnlyAChangeCanRead) {
  // The reading is a whole boot and load, which itself changes the process, hence the reset before
  // each one. It writes the bundle again because the change deletes it, and adds its handler
  // before the load so that the completion is not missed.
  auto loads = [this] {
    WriteDllBundle();
    StartBootstrap();
    bool completed = false;
    AOT::s_Instance->OnDllLoadComplete += [&] { completed = true; };
    AOT::LoadHotUpdateDll();
    return completed;
  };
  const std::vector<Piece> pieces = {
      {"AOT: a failed managed-code load",
       [this] {
         // An earlier reading may have left a good bundle at this path. With the file gone the
         // load finds no managed code and fails, and that failure is the state to be put back.
         if (File::Exists(DllBundlePath())) File::Delete(DllBundlePath());
         StartBootstrap();
         AOT::LoadHotUpdateDll();
       },
       loads},
  };
  // Each row goes through three rounds: reset and read gives true; reset, change and read gives
  // false; reset, change, reset and read gives true. In the second round the reading has already
  // written a good bundle again, so false comes from the remembered failure and not from the
  // deleted file.
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    tools::ResetProcessState();
    ASSERT_TRUE(piece.fresh()) << "not fresh";
    tools::ResetProcessState();
    piece.change();
    ASSERT_FALSE(piece.fresh()) << "the change changed nothing";
    tools::ResetProcessState();
    piece.change();
    tools::ResetProcessState();
    EXPECT_TRUE(piece.fresh());
  }
}

}  // namespace
