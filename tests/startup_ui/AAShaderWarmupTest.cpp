// The shader warm-up on the stepped clock, against small packaged content: the version record,
// the batches drawn on the main camera, every way a run ends, and the precompile mode.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "boot/AOT.h"
#include "boot/AOTCompanions.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderWarmup.h"
#include "startup_ui/AAShaderWarmup.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TestEngine.h"
#include "tools/ProcessReset.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;
using Names = std::vector<std::string>;
using Attr = VertexAttribute;
using Fmt = VertexAttributeFormat;

namespace {

// The path UI/UICamera matters, because WarmupRoot looks for the helper object below it, and the
// MainCamera tag is what the "no main camera" case leaves out. Two lights are present so that a
// test can show that only Sun, the first one, is changed.
const char* kScene = R"({"objects": [
  {"name": "UI", "children": [{"name": "UICamera", "tag": "MainCamera",
                               "components": [{"type": "Camera"}]}]},
  {"name": "Sun", "components": [{"type": "Light"}]},
  {"name": "Fill", "components": [{"type": "Light"}]}
]})";

// Pads to two digits, so 7 gives "07" and 12 gives "12". Install and the expected lists both build
// their names with it, so they must keep using the same form.
std::string Num(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// A Unix socket bound at `path` (then closed; the socket file stays): the file exists, but opening
// it for reading fails, also for root.
void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict comparison leaves room for the terminating zero, which the copy of size() + 1 bytes
  // takes along. A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // An EXPECT and not an ASSERT, so that the descriptor is still closed when the bind fails.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// What the content holds: the collection's materials and meshes, extra bundle assets and
// catalog entries (key, asset, type).
struct Content {
  // With the defaults the three materials fit in one batch, so a run over them raises a single
  // progress event.
  int materials = 3;
  int meshes = 2;
  // When false, the collection asset is still written into the warmup bundle, but the catalog gets
  // no entry for it, so its key cannot be found.
  bool collection = true;
  std::vector<std::pair<std::string, Json>> shaders;  // asset name, payload; keys = names
  std::vector<std::pair<std::string, Json>> variantCollections;
};

// A test describes its content, lets Install package it and load a scene, may place a version
// record on the device, then calls Start and moves the clock by hand. The listeners added in Start
// fill progress, slotsAtProgress and completions, which the tests compare afterwards. The warm-up
// is a process-wide singleton that also changes global lightmap and shader keyword state, so
// process state is reset before and after each test, and between the rounds of tests that loop.
class AAShaderWarmupTest : public testing_support::EngineTest {
 protected:
  AAShaderWarmupTest() {
    tools::ResetProcessState();
    TA::ShaderWarmUp::RegisterShaderWarmUpTypes();
    // The pre-draw test expects the second set of renderers on layer 8, the layer that gets its
    // name here.
    Eng().Layers().SetLayerName(8, "model");
  }
  ~AAShaderWarmupTest() override { tools::ResetProcessState(); }

  // The shaders have to be listed under these keys: they are the five that a finished run goes on
  // holding. Each one's payload name equals its key, unlike in the precompile test, where the two
  // differ.
  static Content Standard() {
    Content c;
    for (const char* key : {"shader_charactertoonv2", "shader_charactertoonv2face", "shader_lit",
                            "shader_particlesunlit_qez", "shader_particlesunlitchannel"})
      c.shaders.push_back({key, {{"name", key}}});
    return c;
  }

  // Writes the bundles, catalog and settings to the work folder, copies them into the package
  // under assets/aa/, installs the package, then loads the scene and runs one frame. Tests that
  // loop call it again each round, which overwrites the same files and package entries.
  void Install(const Content& c, const char* scene = kScene) {
    std::string root = m_Work.Path();
    Directory::CreateDirectory(root + "/bundles");
    tools::BundleWriter warmup("warmup");
    // Both start as arrays, so a count of 0 still writes an empty list into the collection and not
    // a null value.
    Json materialNames = Json::array(), meshNames = Json::array();
    for (int i = 0; i < c.materials; ++i) {
      warmup.AddJson("mat_" + Num(i), "Material", {{"shader", "Custom/Scene/Lit"}});
      materialNames.push_back("mat_" + Num(i));
    }
    for (int i = 0; i < c.meshes; ++i) {
      warmup.AddJson("mesh_" + std::to_string(i), "Mesh",
                     {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"triangles", {0, 1, 2}}});
      meshNames.push_back("mesh_" + std::to_string(i));
    }
    warmup.AddJson("material_collection", "MaterialCollection",
                   {{"materials", materialNames}, {"meshes", meshNames}});
    warmup.Write(root + "/bundles/warmup.bundle");
    // Shaders go into a bundle of their own, apart from the collection. That lets a test see the
    // collection's bundle close while the one with the shaders stays open.
    tools::BundleWriter shaders("shaders");
    for (auto& [name, payload] : c.shaders) shaders.AddJson(name, "Shader", payload);
    for (auto& [name, payload] : c.variantCollections)
      shaders.AddJson(name, "ShaderVariantCollection", payload);
    shaders.Write(root + "/bundles/shaders.bundle");

    tools::CatalogWriter catalog;
    catalog.AddBundleFile("warmup", "{RuntimePath}/bundles/warmup.bundle",
                          root + "/bundles/warmup.bundle");
    catalog.AddBundleFile("shaders", "{RuntimePath}/bundles/shaders.bundle",
                          root + "/bundles/shaders.bundle");
    if (c.collection)
      catalog.AddEntry({"material_collection"}, "material_collection", "MaterialCollection",
                       {"warmup"});
    for (auto& [name, payload] : c.shaders) catalog.AddEntry({name}, name, "Shader", {"shaders"});
    for (auto& [name, payload] : c.variantCollections)
      catalog.AddEntry({name}, name, "ShaderVariantCollection", {"shaders"});
    catalog.Write(root + "/catalog.bundle");
    tools::WriteContentSettings(root + "/settings.json");
    for (const char* file :
         {"settings.json", "catalog.bundle", "bundles/warmup.bundle", "bundles/shaders.bundle"}) {
      Bytes bytes = File::ReadAllBytes(root + "/" + file);
      // Building the string from the iterator pair keeps zero bytes, which binary bundle data may
      // hold; a C string would end at the first one.
      m_Package.entries[std::string("assets/aa/") + file] = std::string(bytes.begin(), bytes.end());
    }
    m_Package.Install();
    Eng().Scenes().LoadScene(ParseJson(scene), "Launch", LoadSceneMode::Single);
    Frame();
  }

  // Starts a run and records what it raises; at each progress event, the materials of every
  // warm-up renderer.
  void Start() {
    AAShaderWarmup& warmup = AAShaderWarmup::Instance();
    // The listeners are added before CompileShader because a matching record raises the completion
    // inside that call. Call this once per process reset: with the listeners of an earlier round
    // still attached, one event would be counted twice.
    warmup.OnShaderWarmup += [this](int count, int total) {
      progress.push_back({count, total});
      // The slots are read during the event because later batches overwrite them and the objects
      // are gone once the run is over.
      slotsAtProgress.push_back(RendererMaterials());
    };
    warmup.OnShaderWarmupComplete += [this] { ++completions; };
    warmup.CompileShader();
  }
  // Steps the clock 1 ms per frame until the run completes.
  bool RunToCompletion(int maxFrames = 2000) {
    // Stops on the first completion and takes no step if one is already counted, so completions
    // must be 0 before a new run. The default limit equals 2 seconds of game time; the closing
    // waits alone need 300 ms.
    for (int i = 0; i < maxFrames && completions == 0; ++i) Step(0.001);
    return completions > 0;
  }

  // Gives null before the pre-draw has built its objects and again after they are destroyed, so
  // callers have to check the result.
  static GameObject* WarmupRoot() { return GameObject::Find("UI/UICamera/ShaderWarmupHelper"); }
  // Per warm-up renderer, its material names ("-" for an empty slot).
  static std::vector<Names> RendererMaterials() {
    std::vector<Names> out;
    GameObject* root = WarmupRoot();
    if (!root) return out;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
      Names names;
      for (auto& m : r->SharedMaterials()) names.push_back(m ? m->Name() : "-");
      out.push_back(names);
    }
    return out;
  }
  // Tells a missing record (nullopt) from an empty one (an empty string), which is itself one of
  // the mismatching texts tested.
  std::optional<std::string> Record() const {
    std::string path = DataPath() + "/cache/ShaderVersion";
    if (!File::Exists(path)) return std::nullopt;
    return File::ReadAllText(path);
  }
  // Writes the text exactly as given, with no newline added, since a trailing newline alone makes
  // a record a mismatch.
  void WriteRecord(const std::string& text) {
    Directory::CreateDirectory(DataPath() + "/cache");
    File::WriteAllText(DataPath() + "/cache/ShaderVersion", text);
  }

  std::vector<std::pair<int, int>> progress;
  // Runs parallel to progress: entry i holds the slots as they were at event i. Only Start fills
  // it.
  std::vector<std::vector<Names>> slotsAtProgress;
  int completions = 0;
  testing_support::TempDir m_Work;
  testing_support::PackageFixture m_Package;
};

}  // namespace

TEST_F(AAShaderWarmupTest, AMatchingRecordCompletesAtOnceAndLoadsNothing) {
  Install(Standard());
  WriteRecord("1006");
  Start();
  // No frame has run since Start, so the completion can only have been raised synchronously. The
  // three frames that follow would show a late load or a second completion.
  EXPECT_EQ(completions, 1) << "within CompileShader";
  Frame(3);
  // Not even the five shaders are held on this path, while a full run ends with one held
  // operation.
  EXPECT_EQ(ContentAddressing::HeldOperationCount(), 0u);
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 0u);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(progress.empty());
}

TEST_F(AAShaderWarmupTest, ARecordOfAnyOtherTextRunsTheWarmUpAndIsReplaced) {
  // The comparison is of exact text, not of numbers: a trailing newline and a leading zero both
  // count as a different version.
  for (const char* text : {"1006\n", "01006", "1005", ""}) {
    SCOPED_TRACE(std::string("record '") + text + "'");
    // The previous round ended by writing "1006", and its completion is still counted. Without the
    // reset, the cleared counters and the new record below, this round would look finished before
    // it began.
    tools::ResetProcessState();
    progress.clear();
    completions = 0;
    Install(Standard());
    WriteRecord(text);
    Start();
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(RunToCompletion());
    EXPECT_EQ(progress.size(), 1u);
    EXPECT_EQ(Record(), "1006");
  }
}

TEST_F(AAShaderWarmupTest, FortyMaterialsAreDrawnSeventeenAtATimeOnTwoRenderersPerMesh) {
  Content content = Standard();
  content.materials = 40;
  Install(content);
  Start();
  ASSERT_TRUE(RunToCompletion());

  // Batches start at materials 0, 17 and 34, and the count reported is the start index plus one,
  // hence 1, 18 and 35. It is not the number of materials drawn so far, and 40 itself is not
  // reported.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 40}, {18, 40}, {35, 40}}));
  ASSERT_EQ(slotsAtProgress.size(), 3u);
  Names first, last;
  for (int i = 0; i < 17; ++i) first.push_back("mat_" + Num(i));
  // The last batch has only six materials, 34 to 39, for slots 0 to 5. Slots 6 to 16 are not
  // cleared and keep what the second batch put there: slot 6 had 17 + 6 = 23, and slot 16 had 33.
  for (int i = 34; i < 40; ++i) last.push_back("mat_" + Num(i));
  for (int i = 23; i < 34; ++i) last.push_back("mat_" + Num(i));  // left by the batch before
  ASSERT_EQ(slotsAtProgress[0].size(), 4u) << "two renderers per mesh";
  for (const Names& materials : slotsAtProgress[0]) EXPECT_EQ(materials, first);
  for (const Names& materials : slotsAtProgress[2]) EXPECT_EQ(materials, last);
  EXPECT_EQ(Record(), "1006");
  EXPECT_EQ(WarmupRoot(), nullptr) << "the warm-up objects are gone";
}

TEST_F(AAShaderWarmupTest, ThePreDrawSetsUpItsObjectsLightingAndKeyword) {
  Content content = Standard();
  content.materials = 3;
  Install(content);
  Start();
  // Stops at the first progress event, while the warm-up objects still exist; running to
  // completion would destroy what is checked below.
  for (int i = 0; i < 20 && progress.empty(); ++i) Step(0.001);
  ASSERT_EQ(progress.size(), 1u);

  GameObject* root = WarmupRoot();
  ASSERT_NE(root, nullptr);
  // The root is a child of the camera, so this offset is relative to the camera.
  EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(0, 0, 5));
  auto children = root->GetTransform().Children();
  ASSERT_EQ(children.size(), 4u);
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    GameObject& go = children[i]->GetGameObject();
    // The children come as two full passes over the meshes, mesh_0, mesh_1, mesh_0, mesh_1. So i %
    // 2 gives the mesh, and i >= 2 marks the second pass, which differs in layer, lightmap index
    // and rendering layer mask.
    bool second = i >= 2;
    EXPECT_EQ(go.Name(), "mesh_" + std::to_string(i % 2));
    EXPECT_EQ(children[i]->LocalPosition(), glm::vec3(0.0f));
    auto* filter = go.GetComponent<MeshFilter>();
    auto* renderer = go.GetComponent<MeshRenderer>();
    ASSERT_TRUE(filter && renderer);
    ASSERT_NE(filter->SharedMesh(), nullptr);
    EXPECT_EQ(filter->SharedMesh()->Name(), go.Name());
    EXPECT_EQ(renderer->DrawnMesh(), filter->SharedMesh().get());
    EXPECT_EQ(go.Layer(), second ? 8 : 0);
    EXPECT_EQ(renderer->LightmapIndex(), second ? 0 : -1);
    EXPECT_EQ(renderer->RenderingLayerMask(), second ? 3u : 1u);
    // The slot array has the full batch size even for three materials: slots 0 to 2 are filled,
    // and slot 3 onwards starts out empty.
    ASSERT_EQ(renderer->SharedMaterials().size(), 17u);
    ASSERT_NE(renderer->SharedMaterials()[2], nullptr);
    ASSERT_NE(renderer->SharedMaterials()[2]->GetShader(), nullptr);
    EXPECT_EQ(renderer->SharedMaterials()[2]->GetShader()->Name(), "Custom/Scene/Lit");
    EXPECT_EQ(renderer->SharedMaterials()[3], nullptr);
  }

  // This single entry is the one that lightmap index 0 on the second pass of renderers refers to.
  ASSERT_EQ(LightmapSettings::Lightmaps().size(), 1u);
  EXPECT_EQ(LightmapSettings::Lightmaps()[0].lightmapColor, Texture2D::BlackTexture());
  EXPECT_EQ(LightmapSettings::Lightmaps()[0].shadowMask, Texture2D::BlackTexture());
  EXPECT_EQ(LightmapSettings::Mode(), LightmapsMode::NonDirectional);
  ASSERT_NE(GameObject::Find("Sun"), nullptr);
  ASSERT_NE(GameObject::Find("Fill"), nullptr);
  Light* sun = GameObject::Find("Sun")->GetComponent<Light>();
  Light* fill = GameObject::Find("Fill")->GetComponent<Light>();
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(sun->BakingOutput(), (LightBakingOutput{0, 0, LightmapBakeType::Mixed,
                                                    MixedLightingMode::Shadowmask, true}));
  EXPECT_EQ(sun->Shadows(), LightShadows::Soft);
  EXPECT_EQ(fill->BakingOutput(), LightBakingOutput{}) << "only the first light";
  EXPECT_TRUE(Shader::IsKeywordEnabled("GLOBAL_CUSTOM_FOG"));
}

TEST_F(AAShaderWarmupTest, TheClosingStepsWaitOnTheClockAndKeepTheFiveShaders) {
  Install(Standard());
  Start();
  // Without the clock moving, the run stays at its first batch's wait.
  Frame(5);
  EXPECT_EQ(progress.size(), 1u);
  // The log is checked before each step, so the clock stops on the very step that ends the
  // pre-draw. The 100 ms waits below are measured from that moment.
  for (int i = 0; i < 5 && !m_Log->Contains("[AAShaderWarmUp] pre draw complete"); ++i) Step(0.001);
  ASSERT_TRUE(m_Log->Contains("[AAShaderWarmUp] pre draw complete"));
  // Each closing wait is tested as 99 ms, where nothing may have happened yet, then 1 ms more,
  // which must trigger the step. This pins the wait to 100 ms. The order is record and start of
  // release, end of release, completion.
  Step(0.099);
  EXPECT_FALSE(Record()) << "100 ms after the pre-draw, not sooner";
  Step(0.001);
  EXPECT_EQ(Record(), "1006");
  EXPECT_TRUE(m_Log->Contains("[AAShaderWarmUp] release material collection start"));
  Step(0.099);
  EXPECT_FALSE(m_Log->Contains("[AAShaderWarmUp] release material collection end"));
  Step(0.001);
  // This frame does not move the clock, so the next wait of 99 + 1 ms still adds up exactly.
  Frame();  // the unload finishes in the next posted-work phase
  EXPECT_TRUE(m_Log->Contains("[AAShaderWarmUp] release material collection end"));
  Step(0.099);
  EXPECT_EQ(completions, 0);
  Step(0.001);
  EXPECT_EQ(completions, 1);

  // The collection's load is released; the five shaders' load is held for good.
  EXPECT_EQ(ContentAddressing::HeldOperationCount(), 1u);
  EXPECT_EQ(ContentAddressing::OpenBundleCount(), 1u) << "the shaders' bundle only";
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}

TEST_F(AAShaderWarmupTest, EveryOtherWayARunEndsRaisesTheCompletion) {
  // Each row changes one thing from the standard content, scene or device and gives the expected
  // outcome. A completion is expected in all rows, so it is not a column.
  struct Case {
    const char* name;
    std::function<void(Content&)> content;
    const char* scene;
    // Whether a record exists after the run. It is also true when no main camera is found: the run
    // logs the error, skips the drawing and still writes the record.
    bool record;
    bool drew;  // the pre-draw got past the camera
    // Events follow the material batches, not the meshes: no materials gives 0 events, while no
    // meshes still gives 1.
    size_t progressEvents;
    const char* error;  // the one error line, or nullptr
    // What the device holds in place of the record's folder, and the one warning it causes.
    std::function<void(const std::string& cache)> device = nullptr;
    const char* warning = nullptr;  // a part of the warning line, or nullptr
  };
  const char* noMainCamera = R"({"objects": [{"name": "UI", "children": [
      {"name": "UICamera", "components": [{"type": "Camera"}]}]},
      {"name": "Sun", "components": [{"type": "Light"}]}]})";
  const char* noLight = R"({"objects": [{"name": "UI", "children": [
      {"name": "UICamera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]}]})";
  const Case cases[] = {
      {"no collection in the catalog", [](Content& c) { c.collection = false; }, kScene, false,
       false, 0, nullptr},
      {"no main camera", [](Content&) {}, noMainCamera, true, false, 0,
       "[AAShaderWarmUp] camera is null"},
      {"no light in the scene", [](Content&) {}, noLight, true, true, 1, nullptr},
      {"no materials", [](Content& c) { c.materials = 0; }, kScene, true, true, 0, nullptr},
      {"no meshes", [](Content& c) { c.meshes = 0; }, kScene, true, true, 1, nullptr},
      {"none of the five shaders", [](Content& c) { c.shaders.clear(); }, kScene, true, true, 1,
       nullptr},
      // A socket where the record should be: it exists but cannot be read, which counts as a
      // mismatch; the run replaces it.
      {"unreadable record", [](Content&) {}, kScene, true, true, 1, nullptr,
       [](const std::string& cache) { MakeSocket(cache + "/ShaderVersion"); },
       "/cache/ShaderVersion' failed"},
      // A file where the record's folder should be: the record cannot be written.
      {"failing write", [](Content&) {}, kScene, false, true, 1, nullptr,
       [](const std::string& cache) { File::WriteAllText(cache, "x"); }, "/cache' failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tools::ResetProcessState();
    const std::string cache = DataPath() + "/cache";
    // The cache path outlives a process reset, and a record left there would make the next round
    // complete at once. It can be a folder or, after the failing write case, a plain file, so both
    // kinds are removed.
    if (Directory::Exists(cache)) Directory::Delete(cache, true);
    File::Delete(cache);
    m_Log->Clear();
    progress.clear();
    completions = 0;
    Content content = Standard();
    c.content(content);
    Install(content, c.scene);
    if (c.device) {
      // The socket needs its parent folder to exist, whereas the failing write case needs the path
      // free, because it puts a file there. The expected record tells the two apart.
      if (c.record) Directory::CreateDirectory(cache);
      c.device(cache);
    }
    Start();
    ASSERT_TRUE(RunToCompletion());
    // Extra frames after the completion, so that a second one would show up in the count.
    Frame(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Record().has_value(), c.record);
    EXPECT_EQ(progress.size(), c.progressEvents);
    auto errors = m_Log->Messages(LogLevel::Error);
    EXPECT_EQ(errors, c.error ? Names{c.error} : Names{});
    auto warnings = m_Log->Messages(LogLevel::Warning);
    if (c.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      // rfind with position 0 can match only at the very start, so this tests the prefix of the
      // line.
      EXPECT_EQ(warnings[0].rfind("[AAShaderWarmUp] IOException: ", 0), 0u) << warnings[0];
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_EQ(warnings, Names{});
    }
    // Both are read after the run is over, so they also show that the keyword and the lightmap
    // entry stay in place when the warm-up objects are removed.
    EXPECT_EQ(Shader::IsKeywordEnabled("GLOBAL_CUSTOM_FOG"), c.drew);
    EXPECT_EQ(LightmapSettings::Lightmaps().size(), c.drew ? 1u : 0u);
  }
}

TEST_F(AAShaderWarmupTest, PrecompileWarmsKnownShadersFromEachCollectionWithTheirLayouts) {
  // Builds the expected layout from 0/1 flags. Skinned layouts use Float32 and SNorm16 and end
  // with the two blend attributes; the others use Float16 and move normal and tangent from 0 to 1
  // in the last field. For example, general(1, 0, 0, 0, 1, 0, 0) gives Position Float32 x3 in 0,
  // TexCoord0 SNorm16 x2 in 1, then BlendWeight and BlendIndices in 2. The order of the pushes
  // matters, as layouts are compared element by element.
  auto general = [](int skinned, int normal, int tangent, int color, int uv, int uv1, int uv2) {
    Fmt f = skinned ? Fmt::Float32 : Fmt::Float16;
    Fmt u = skinned ? Fmt::SNorm16 : Fmt::Float16;
    int s = skinned ? 0 : 1;
    std::vector<VertexAttributeDescriptor> v{{Attr::Position, f, 3, 0}};
    if (normal) v.push_back({Attr::Normal, f, 3, s});
    if (tangent) v.push_back({Attr::Tangent, f, 4, s});
    if (color) v.push_back({Attr::Color, Fmt::UNorm8, 4, 1});
    if (uv) v.push_back({Attr::TexCoord0, u, 2, 1});
    if (uv1) v.push_back({Attr::TexCoord1, u, 2, 1});
    if (uv2) v.push_back({Attr::TexCoord2, u, 2, 1});
    if (skinned) {
      v.push_back({Attr::BlendWeight, Fmt::UNorm16, 4, 2});
      v.push_back({Attr::BlendIndices, Fmt::UInt16, 4, 2});
    }
    return v;
  };
  const std::vector<VertexAttributeDescriptor> particle = {
      {Attr::Position, Fmt::Float16, 3, 0},  {Attr::Normal, Fmt::SNorm16, 3, 0},
      {Attr::Tangent, Fmt::SNorm16, 4, 0},   {Attr::Color, Fmt::Float16, 4, 0},
      {Attr::TexCoord0, Fmt::Float16, 2, 0}, {Attr::TexCoord1, Fmt::Float16, 4, 0},
      {Attr::TexCoord2, Fmt::Float16, 4, 0}};
  const std::vector<VertexAttributeDescriptor> terrain = {{Attr::Position, Fmt::Float32, 3, 0},
                                                          {Attr::Normal, Fmt::Float16, 3, 0},
                                                          {Attr::TexCoord0, Fmt::Float16, 2, 0}};
  const std::vector<VertexAttributeDescriptor> radialBlur = {{Attr::Position, Fmt::Float32, 3, 0},
                                                             {Attr::TexCoord0, Fmt::Float16, 2, 0},
                                                             {Attr::TexCoord1, Fmt::Float16, 4, 0}};
  // The order counts: shaders are listed for the warm-up in this order and the records are
  // compared by position. Index 6, Custom/Scene/Lit, is also used directly further down.
  const std::vector<std::pair<std::string, std::vector<VertexAttributeDescriptor>>> table = {
      {"Custom/Character/ToonV2", general(1, 1, 1, 0, 1, 0, 0)},
      {"Custom/Character/ToonV2Face", general(1, 1, 1, 0, 1, 0, 0)},
      {"Custom/Character/TwistShadow", general(0, 0, 0, 0, 0, 0, 0)},
      {"Custom/Character/TwistShadowCircle", general(0, 0, 0, 0, 0, 0, 0)},
      {"Skybox/CubemapGlow", general(0, 0, 0, 0, 0, 0, 0)},
      {"Custom/Scene/Texture", general(1, 0, 0, 0, 1, 0, 0)},
      {"Custom/Scene/Lit", general(0, 1, 1, 0, 1, 1, 1)},
      {"Custom/Scene/LitAlphaClip", general(0, 1, 1, 0, 1, 1, 1)},
      {"Custom/Scene/LitVertexAnim", general(0, 1, 1, 1, 1, 1, 1)},
      {"Custom/Scene/LitAlphaClipVertexAnim", general(0, 1, 1, 1, 1, 1, 1)},
      {"Custom/Scene/LitLightmap", general(1, 1, 1, 0, 1, 1, 0)},
      {"Custom/Particles/Unlit", particle},
      {"Custom/Particles/Unlit_Channel", particle},
      {"PostProcessEX/RadialBlur", radialBlur},
      {"Universal Render Pipeline/Terrain/Lit", terrain},
      {"Hidden/Universal Render Pipeline/Terrain/Lit (Base Pass)", terrain},
      {"Hidden/Universal Render Pipeline/Terrain/Lit (Add Pass)", terrain},
      {"Hidden/Universal Render Pipeline/Terrain/Lit (Basemap Gen)", terrain},
  };

  Content content;
  AAShaderWarmup& warmup = AAShaderWarmup::Instance();
  for (size_t i = 0; i < table.size(); ++i) {
    // The asset keys are s00, s01 and so on, unrelated to the shader names, so a layout can be
    // found only through the name of the loaded shader.
    content.shaders.push_back({"s" + Num(static_cast<int>(i)), {{"name", table[i].first}}});
    warmup.shaderList.push_back("s" + Num(static_cast<int>(i)));
  }
  // Differs from a known name only in the case of one letter, which shows that the lookup is
  // case-sensitive. The shader is still loaded and counted in the progress, but gets no setup and
  // no records.
  content.shaders.push_back({"s_other", {{"name", "Custom/Scene/lit"}}});  // not in the table
  warmup.shaderList.push_back("s_other");
  // svc_a has two variants of one shader, with and without a keyword, and svc_b has none. Records
  // are still expected for each known shader from both.
  content.variantCollections = {
      {"svc_a",
       {{"variants",
         {{{"shader", "Custom/Scene/Lit"}, {"keywords", {"FOG"}}},
          {{"shader", "Custom/Scene/Lit"}, {"keywords", Json::array()}}}}}},
      {"svc_b", {{"variants", Json::array()}}}};
  warmup.svcList = {"svc_a", "svc_b"};
  Install(content);
  // Start is not used here because it would call CompileShader; this mode has its own entry point.
  warmup.OnShaderWarmup += [this](int count, int total) { progress.push_back({count, total}); };
  warmup.OnShaderWarmupComplete += [this] { ++completions; };
  warmup.PreCompileShader();
  // Plain frames are enough, since this mode does not wait on the clock.
  for (int i = 0; i < 10 && completions == 0; ++i) Frame();
  ASSERT_EQ(completions, 1);

  // One progress step per shader, the unknown one included, and one per collection: 18 + 1 + 2 =
  // 21.
  const int total = static_cast<int>(table.size()) + 1 + 2;
  ASSERT_EQ(progress.size(), static_cast<size_t>(total));
  for (int i = 0; i < total; ++i)
    EXPECT_EQ(progress[static_cast<size_t>(i)], std::pair(i + 1, total));
  const auto& records = ShaderWarmup::Records();
  // 18 known shaders from two collections make 36 records, first all of svc_a and then all of
  // svc_b, which is why the index is taken modulo the table size below.
  ASSERT_EQ(records.size(), 2 * table.size()) << "every known shader from each collection";
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& [name, layout] = table[i % table.size()];
    SCOPED_TRACE(name);
    EXPECT_EQ(records[i].collection, i < table.size() ? "svc_a" : "svc_b");
    EXPECT_EQ(records[i].shader, name);
    EXPECT_EQ(records[i].layout, layout);
  }
  // Index 6 is Custom/Scene/Lit in the svc_a half. Its variants keep the order of the collection,
  // and the one without keywords appears as an empty list.
  EXPECT_EQ(records[6].variants, (std::vector<Names>{{"FOG"}, {}}));
  EXPECT_TRUE(m_Log->Contains("[shader compile] load shader Custom/Scene/lit"));
  EXPECT_FALSE(m_Log->Contains("[shader compile] create shader setup Custom/Scene/lit"));
  EXPECT_TRUE(m_Log->Contains("[shader compile] create shader setup Custom/Scene/Lit"));
  EXPECT_TRUE(m_Log->Contains("[shader compile] OnAssetComplete precompile shader svc_b"));
  EXPECT_TRUE(m_Log->Contains("[shader compile] precompile shader completed"));
  EXPECT_EQ(ContentAddressing::HeldOperationCount(), 0u) << "both loads released";
}

// Nothing awaits the run, and the loading screen waits for its completion: an exception that ends
// it (here from a listener of its progress, which the raise passes on) ends the start instead of
// leaving the screen up for ever.
TEST_F(AAShaderWarmupTest, AnExceptionThatEndsTheRunEndsTheStart) {
  Install(Standard());
  AAShaderWarmup& warmup = AAShaderWarmup::Instance();
  // Throws at the first batch, before any closing step, so the run cannot reach its completion.
  warmup.OnShaderWarmup += [](int, int) { throw InvalidOperationException("the bar is gone"); };
  warmup.OnShaderWarmupComplete += [this] { ++completions; };
  warmup.CompileShader();
  // The loop waits for the quit request, not for completions, which stays 0 on this path.
  for (int i = 0; i < 200 && !Eng().QuitRequested(); ++i) Step(0.001);
  EXPECT_TRUE(Eng().QuitRequested());
  EXPECT_EQ(Eng().ExitCode(), GameAOT::kStartFailureExitCode);
  EXPECT_EQ(completions, 0);
  const Names errors = m_Log->Messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("[AOT] the start cannot go on: InvalidOperationException: the bar is "
                            "gone",
                            0),
            0u)
      << errors[0];
}
