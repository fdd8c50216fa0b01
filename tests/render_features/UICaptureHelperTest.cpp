// UI region capture: the pixel rectangle and canvas fractions, the whole request with the capture
// feature and the renderer (bytes, texture, PNG), the canvas layers, the failure paths, Reset and
// destruction during a read-back, saving, and the try-out component.
#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Files.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "render_features/ui_capture/UICaptureFeature.h"
#include "render_features/ui_capture/UICaptureHelper.h"
#include "render_features/ui_capture/UICaptureTest.h"
#include "tests/render_features/UISceneSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Quiet NaN and infinity go into the fraction table below, where a plain cast to int would be
// undefined in C++. The expected rows fix what comes out instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Tests that use m_Helper must call MakeCaptureScene first, or set up a scene and helper
// themselves, because the pointer starts out null. The pixel rectangle test needs neither, since
// it calls a static function.
class UICaptureHelperTest : public UISceneTest {
 protected:
  // The UI scene with a capture feature (unless told otherwise) and a helper.
  void MakeCaptureScene(bool withFeature = true) {
    Json features = Json::array();
    // Leaving this entry out gives a pipeline without the capture feature, which the failure table
    // uses to get a request that finds no capture.
    if (withFeature) features.push_back(Json{{"type", "UICaptureFeature"}, {"name", "Capture"}});
    MakeUIScene(features);
    m_Helper = GameObject::Create("Helper")->AddComponent<UICaptureHelper>();
  }
  // A canvas object (400 x 300 at the centre of a 1600 x 900 parent) with an active and an
  // inactive child, all on the "UI" layer.
  Canvas* MakeCanvas() {
    // The root stands in for the full-screen rectangle. The panel is centred in it, so its left
    // edge lies (1600 - 400) / 2 = 600 units in, which is 600 / 1600 = 0.375, and its bottom edge
    // (900 - 300) / 2 = 300 units up, which is 300 / 900 = 0.3333.
    GameObject* root = GameObject::Create("Screen");
    RectTransform::Of(*root).SetSizeDelta({1600, 900});
    GameObject* go = GameObject::Create("Panel");
    go->GetTransform().SetParent(&root->GetTransform());
    RectTransform::Of(*go).SetSizeDelta({400, 300});
    m_Active = GameObject::Create("Active");
    m_Inactive = GameObject::Create("Inactive");
    for (GameObject* child : {m_Active, m_Inactive}) {
      child->GetTransform().SetParent(&go->GetTransform());
      child->SetLayer(kUILayer);
    }
    // One child is switched off so that tests can tell whether a canvas capture moves inactive
    // objects to the capture layer.
    m_Inactive->SetActive(false);
    go->SetLayer(kUILayer);
    return go->AddComponent<Canvas>();
  }
  // Frames until the helper is done (at most a few).
  void RunCapture() {
    // A normal capture needs two frames, one to draw and request the read-back and one to deliver
    // it. The limit of four keeps a capture that never ends from hanging the test, so callers
    // still have to check the state afterwards.
    for (int i = 0; i < 4 && m_Helper->IsCapturing(); ++i) RenderFrame();
  }

  // Plain pointers to scene objects. They dangle once the object is destroyed, so a test that
  // destroys the helper must clear or replace this one before using it again.
  UICaptureHelper* m_Helper = nullptr;
  GameObject* m_Active = nullptr;
  GameObject* m_Inactive = nullptr;
};

TEST_F(UICaptureHelperTest, PixelRectangleClampsCutsAndStopsAtTheEdge) {
  // Fractions are clamped to 0..1 before they are scaled, and the size is then cut to what is left
  // of the target. In the second row 0.75 * 1000 = 750 pixels are asked for from x = 500, so 500
  // remain. In the third row x = -0.5 becomes 0 while the width stays 500, so a negative start
  // does not shorten the rectangle.
  struct Row {
    const char* name;
    float x, y, w, h;
    int tw, th;
    RectInt want;
  } rows[] = {
      {"full screen", 0, 0, 1, 1, 1920, 1080, {0, 0, 1920, 1080}},
      {"cut at the edge", 0.5f, 0.5f, 0.75f, 0.75f, 1000, 800, {500, 400, 500, 400}},
      {"negative fractions count as 0", -0.5f, -1.0f, 0.5f, 0.5f, 1000, 800, {0, 0, 500, 400}},
      {"fractions above 1 count as 1", 0.0f, 0.0f, 2.0f, 1.5f, 1000, 800, {0, 0, 1000, 800}},
      {"cut toward zero", 0.3333f, 0.0f, 0.3333f, 1.0f, 1000, 800, {333, 0, 333, 800}},
      {"NaN counts as 0", kNaN, kNaN, kNaN, kNaN, 1000, 800, {0, 0, 0, 0}},
      {"infinities clamp", -kInf, kInf, kInf, -kInf, 1000, 800, {0, 800, 1000, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The function takes the target size as arguments and needs no helper, camera or frame.
    RectInt got = UICaptureHelper::CapturePixelRect(r.x, r.y, r.w, r.h, r.tw, r.th);
    EXPECT_EQ(got.x, r.want.x);
    EXPECT_EQ(got.y, r.want.y);
    EXPECT_EQ(got.width, r.want.width);
    EXPECT_EQ(got.height, r.want.height);
  }
}

TEST_F(UICaptureHelperTest, CanvasFractionsAgainstTheReferenceRectangle) {
  MakeCaptureScene();
  Canvas* canvas = MakeCanvas();
  RectTransform& panel = RectTransform::Of(canvas->GetGameObject());
  // With fullscreenRectTrans unset, the panel is measured against its parent, the 1600 x 900 root.
  UICaptureHelper::CaptureParams p = m_Helper->CalculateCaptureParams(panel);
  EXPECT_FLOAT_EQ(p.x, 0.375f);
  EXPECT_NEAR(p.y, 0.3333f, 1e-4);
  EXPECT_FLOAT_EQ(p.w, 0.25f);
  EXPECT_NEAR(p.h, 0.3333f, 1e-4);
  // The corners are logged relative to the centre of the reference rectangle, hence the negative
  // lower-left values for a centred panel.
  EXPECT_TRUE(m_Log->Contains("lb = (-200.00, -150.00), rt = (200.00, 150.00)"));
  // The last digits matter: y is logged as 0.3333333, a little below h at 0.33333334. That small
  // difference decides the pixel row in the canvas capture test.
  EXPECT_TRUE(m_Log->Contains("x = 0.375, y = 0.3333333, w = 0.25, h = 0.33333334"));

  // The full-screen rectangle wins over the parent; without either the rectangle is its own.
  GameObject* full = GameObject::Create("Full");
  RectTransform::Of(*full).SetSizeDelta({800, 600});
  m_Helper->fullscreenRectTrans = &RectTransform::Of(*full);
  // Now the reference is 800 wide, so the same panel covers 400 / 800 = 0.5 of it instead of 0.25.
  EXPECT_FLOAT_EQ(m_Helper->CalculateCaptureParams(panel).w, 0.5f);
  m_Helper->fullscreenRectTrans = nullptr;
  GameObject* alone = GameObject::Create("Alone");
  RectTransform::Of(*alone).SetSizeDelta({200, 100});
  // A pivot of (0, 0) puts the lower-left corner at the rectangle's own origin. Offsets count from
  // the middle of the reference, so x becomes 0 / 200 + 0.5 = 0.5 even though the rectangle is
  // compared with itself, and w is 200 / 200 = 1.
  RectTransform::Of(*alone).SetPivot({0, 0});
  p = m_Helper->CalculateCaptureParams(RectTransform::Of(*alone));
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.w, 1.0f);
}

TEST_F(UICaptureHelperTest, FullScreenCaptureReadsTheUIAsDrawnIntoBytesTextureAndPng) {
  MakeCaptureScene();
  UICaptureFeature* feature = UICaptureFeature::Instance();
  ASSERT_TRUE(feature);
  int calls = 0;
  // The request itself switches the feature on and marks the helper as capturing, before a frame
  // has run. The two checks that follow rely on this.
  m_Helper->RequestCaptureFullscreenUI([&] { ++calls; });
  EXPECT_TRUE(m_Helper->IsCapturing());
  EXPECT_TRUE(feature->IsUsing());
  RenderFrame();  // the overlay draws into the capture texture; the read-back is requested
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(m_Helper->IsCapturing()) << "waiting for the read-back";
  // IndexOf gives -1 when the command is absent, so this asks for the capture pass on the overlay
  // camera and the next line for its absence on the base camera.
  EXPECT_GE(Record("UI").IndexOf("BeginSample", "UICaptureDrawPass"), 0);
  EXPECT_EQ(Record("Base").IndexOf("BeginSample", "UICaptureDrawPass"), -1);
  // The second frame completes the read-back. The callback, the done state and the release of the
  // feature all have to show up together here.
  RenderFrame();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(m_Helper->IsCapturing());
  EXPECT_TRUE(m_Helper->IsDone());
  EXPECT_FALSE(m_Helper->HasError());
  EXPECT_FALSE(feature->IsUsing());
  EXPECT_EQ(feature->GetCapture(), nullptr) << "released by StopCapture";
  EXPECT_TRUE(m_Log->Contains("[UICaptureCaptureUI] CaptureUI, x: 0, y: 0, w: 32, h: 24"));
  EXPECT_TRUE(m_Log->Contains("[UICaptureCaptureUI] Capture Success"));
  ASSERT_EQ(m_Helper->Width(), 32);
  ASSERT_EQ(m_Helper->Height(), 24);
  // Four bytes per pixel: 32 * 24 * 4 = 3072.
  ASSERT_EQ(m_Helper->ReadData().Length(), 32u * 24 * 4);

  // The bytes: the UI square in green on the capture's clear colour (0, 0, 0, 1); no scene.
  auto px = [&](int x, int y) {
    const std::uint8_t* p = m_Helper->ReadData().AsSpan().data() + (y * 32 + x) * 4;
    return glm::ivec4(p[0], p[1], p[2], p[3]);
  };
  EXPECT_EQ(px(27, 20), glm::ivec4(0, 255, 0, 255));
  EXPECT_EQ(px(8, 12), glm::ivec4(0, 0, 0, 255));

  // The helper keeps this texture and returns the same pointer again until Reset. GetTextureCopy
  // instead makes a new object for each call, with equal pixels.
  Texture2D* texture = m_Helper->GetTexture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(m_Helper->GetTexture(), texture) << "cached";
  EXPECT_TRUE(NearColor(texture->Load(27, 20), kGreen));
  auto copyA = m_Helper->GetTextureCopy();
  auto copyB = m_Helper->GetTextureCopy();
  ASSERT_TRUE(copyA && copyB);
  EXPECT_NE(copyA.get(), copyB.get());
  EXPECT_EQ(copyA->GetRawTextureData(), texture->GetRawTextureData());

  // The PNG, decoded by libpng, is the same picture, upright.
  const std::string path = DataPath() + "/shots/ui.png";
  // Clearing the log leaves just the two entries of the save, so both their number and their order
  // can be checked.
  m_Log->Clear();
  ASSERT_TRUE(m_Helper->SaveTextureToFile(path));
  auto entries = (*m_Log).Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].message, "[UICaptureCaptureUI] Create Directory: " + DataPath() + "/shots");
  EXPECT_EQ(entries[1].message, "[UICaptureCaptureUI] Save Success, filePath: " + path);
  int w = 0, h = 0;
  std::vector<std::uint8_t> decoded = ReadPng(path, w, h);
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 24);
  const std::vector<std::uint8_t> raw = texture->GetRawTextureData();
  ASSERT_EQ(decoded.size(), 32u * 24 * 4);
  ASSERT_EQ(raw.size(), 32u * 24 * 4);
  // PNG rows run from the top while the texture's rows run from the bottom, so texture row 20 must
  // turn up as decoded row 23 - 20 = 3. A missing flip would move the green square to the wrong
  // half.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(decoded[((23 - y) * 32 + x) * 4 + c], raw[(y * 32 + x) * 4 + c]) << x << "," << y;

  // Reset drops the bytes and the texture as well as the done state, so a later save has nothing
  // to write and returns false.
  m_Helper->Reset();
  EXPECT_FALSE(m_Helper->IsDone());
  EXPECT_FALSE(m_Helper->ReadData().IsCreated());
  EXPECT_EQ(m_Helper->GetTexture(), nullptr);
  EXPECT_FALSE(m_Helper->SaveTextureToFile(path));
}

TEST_F(UICaptureHelperTest, AUICaptureRendererShowsOnTheScreenAndInTheCapture) {
  // A mask of -1 has all bits set and lets the green UI square into the capture. The single-bit
  // mask keeps just the badge, and the square's place shows the clear colour.
  struct Row {
    const char* name;
    std::int32_t mask;  // the capture feature's layer mask
    bool uiInCapture;
  } rows[] = {{"every layer", -1, true}, {"only UICapture", 1 << kUICaptureLayer, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // MakeCaptureScene has no parameter for the layer mask, so the scene and the helper are built
    // by hand here.
    MakeUIScene(Json::array({Json{{"type", "UICaptureFeature"},
                                  {"name", "Capture"},
                                  {"fields", {{"m_Setting", {{"layerMask", row.mask}}}}}}}));
    m_Helper = GameObject::Create("Helper")->AddComponent<UICaptureHelper>();
    // A yellow square on "UICapture" in the lower left, around (5, 4).
    MakeObject("Badge", MeshPrimitives::FullscreenQuad(), UIMaterial("Yellow", {1, 1, 0, 1}),
               {-4.5f, -3.0f, 0}, {1, 1, 1}, kUICaptureLayer);
    m_Helper->RequestCaptureFullscreenUI();
    RunCapture();
    ASSERT_TRUE(m_Helper->IsDone());
    ASSERT_FALSE(m_Helper->HasError());
    ASSERT_EQ(m_Helper->ReadData().Length(), 32u * 24 * 4);
    auto px = [&](int x, int y) {
      const std::uint8_t* p = m_Helper->ReadData().AsSpan().data() + (y * 32 + x) * 4;
      return glm::ivec4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(px(5, 4), glm::ivec4(255, 255, 0, 255)) << "in the capture";
    EXPECT_EQ(px(27, 20), row.uiInCapture ? glm::ivec4(0, 255, 0, 255) : glm::ivec4(0, 0, 0, 255));
    // The layer mask filters the capture draw and not the normal UI draw, so both squares must be
    // on the screen in both rows.
    EXPECT_TRUE(NearColor(Pixel(5, 4), {1, 1, 0, 1})) << "on the screen with the UI";
    EXPECT_TRUE(NearColor(UIPixel(), kGreen));
    // The next round creates objects with the same names and finds pixels by position, so
    // leftovers from this one would be drawn along with the new ones.
    for (auto* name : {"Base", "UI", "Left", "Right", "Square", "Helper", "Badge"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(UICaptureHelperTest, CanvasCaptureMovesItsObjectsToUICaptureAndBack) {
  MakeCaptureScene();
  Canvas* canvas = MakeCanvas();
  GameObject& panel = canvas->GetGameObject();
  GameObject* active = m_Active;
  GameObject* inactive = m_Inactive;
  // The two children get different layers, neither of them the panel's, so that the checks can
  // tell "left alone" from "restored to the panel's layer".
  inactive->SetLayer(3);
  active->SetLayer(4);  // the children all get the canvas object's layer back
  int calls = 0;
  bool layerInCallback = false;
  m_Helper->RequestCaptureTargetCanvas(canvas, [&] {
    ++calls;
    layerInCallback = panel.Layer() == kUILayer;
  });
  // The move happens inside the request and not in the next frame, because the draw of that frame
  // has to find the objects on the capture layer already.
  EXPECT_EQ(panel.Layer(), kUICaptureLayer);
  EXPECT_EQ(active->Layer(), kUICaptureLayer);
  EXPECT_EQ(inactive->Layer(), 3) << "inactive objects are left alone";
  RunCapture();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(layerInCallback) << "layers are back before the caller's callback";
  EXPECT_EQ(panel.Layer(), kUILayer);
  EXPECT_EQ(active->Layer(), kUILayer);
  EXPECT_EQ(inactive->Layer(), 3);
  EXPECT_FALSE(m_Helper->HasError());
  // 0.375, 0.3333333, 0.25, 0.33333334 of 32 x 24.
  EXPECT_EQ(m_Helper->Width(), 8);
  EXPECT_EQ(m_Helper->Height(), 8);
  // Pixels are cut toward zero: 0.375 * 32 = 12, but 0.3333333 * 24 comes out just under 8 and
  // gives 7. The height uses 0.33333334, which reaches 8.
  EXPECT_TRUE(m_Log->Contains("[UICaptureCaptureUI] CaptureUI, x: 12, y: 7, w: 8, h: 8"));
}

TEST_F(UICaptureHelperTest, FailuresFinishWithAnErrorAndCallBackOnce) {
  // Each row breaks the request at one point: the read-back, the overlay camera, the feature or
  // the size. All of them must end in the same state, with one warning, one callback and the
  // layers put back.
  struct Row {
    const char* name;
    bool feature;
    bool overlay;
    bool failReadback;
    bool zeroReference;
    const char* warning;
  } rows[] = {
      {"read-back fails", true, true, true, false,
       "[UICaptureCaptureUI] Capture Failed, Corvane Failed"},
      {"no overlay camera drew", true, false, false, false,
       "[UICaptureCaptureUI] Capture Failed, PipelineFeature.GetCapture() == null"},
      {"no capture feature", false, true, false, false,
       "[UICaptureCaptureUI] Capture Failed, PipelineFeature.GetCapture() == null"},
      {"zero reference rectangle", true, true, false, true,
       "[UICaptureCaptureUI] Capture Failed, Corvane Failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Log->Clear();
    MakeCaptureScene(row.feature);
    // An empty stack means that the UI overlay camera does not render. The capture pass runs on
    // overlay cameras, so the feature has no texture to hand over.
    if (!row.overlay) m_Base->SetStack({});
    Canvas* canvas = MakeCanvas();
    if (row.zeroReference) {
      // 0 / 0 everywhere: NaN fractions count as 0, an empty rectangle.
      ASSERT_NE(GameObject::Find("Screen"), nullptr);
      RectTransform::Of(*GameObject::Find("Screen")).SetSizeDelta({0, 0});
      // The panel has to shrink along with its parent. With 400 / 0 the width would be infinite
      // and clamp to 1, which is a full-size capture and not an empty one.
      RectTransform::Of(canvas->GetGameObject()).SetSizeDelta({0, 0});
    }
    // Set before the request so that the failure hits this capture's read-back. One failure is
    // enough, as one request makes one read-back.
    if (row.failReadback) Device().Readbacks().FailNext(1);
    int calls = 0;
    m_Helper->RequestCaptureTargetCanvas(canvas, [&] { ++calls; });
    RunCapture();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(m_Helper->IsDone());
    EXPECT_TRUE(m_Helper->HasError());
    EXPECT_FALSE(m_Helper->IsCapturing());
    // Compares the whole list of warnings, so a second warning in the same round would fail too.
    // This depends on the log being cleared at the top of the loop.
    EXPECT_EQ(m_Log->Messages(LogLevel::Warning), std::vector<std::string>{row.warning});
    EXPECT_EQ(canvas->GetGameObject().Layer(), kUILayer) << "layers restored";
    // In the row without the feature there may be no instance, so the check is skipped then.
    if (UICaptureFeature* f = UICaptureFeature::Instance()) {
      EXPECT_FALSE(f->IsUsing());
    }
    EXPECT_EQ(m_Helper->GetTexture(), nullptr);
    EXPECT_FALSE(m_Helper->SaveTextureToFile(DataPath() + "/x.png"));
    // One more frame after the end shows that a failed capture does not call back again.
    RenderFrame();
    EXPECT_EQ(calls, 1);
    for (auto* name : {"Base", "UI", "Left", "Right", "Square", "Helper", "Screen"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(UICaptureHelperTest, RequestsWhileCapturingAreRefused) {
  MakeCaptureScene();
  Canvas* canvas = MakeCanvas();
  int first = 0, second = 0;
  m_Helper->RequestCaptureFullscreenUI([&] { ++first; });
  // The two refused requests share one counter. It stays at 0, so a refused caller gets a log line
  // but no callback, and must not wait for one.
  m_Helper->RequestCaptureUI(0, 0, 0.5f, 0.5f, [&] { ++second; });
  m_Helper->RequestCaptureTargetCanvas(canvas, [&] { ++second; });
  EXPECT_EQ(m_Log->Count("[UICaptureHelper] IsCapturing, return"), 2u);
  EXPECT_EQ(canvas->GetGameObject().Layer(), kUILayer) << "a refused canvas request moves nothing";
  RunCapture();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // The full width shows that the refused half-size request, which would give 16, did not change
  // the running one.
  EXPECT_EQ(m_Helper->Width(), 32);
}

TEST_F(UICaptureHelperTest, ResetDuringTheReadBackLeavesTheLaterCaptureAlone) {
  MakeCaptureScene();
  Canvas* canvas = MakeCanvas();
  int callsA = 0, callsB = 0;
  m_Helper->RequestCaptureTargetCanvas(canvas, [&] { ++callsA; });
  RenderFrame();  // A's read-back is in flight, writing into A's buffer
  // Reset frees the helper for a new request, but the read-back already under way still finishes
  // later. Its completion must therefore not touch the state of whichever capture is current by
  // then.
  m_Helper->Reset();
  EXPECT_FALSE(m_Helper->IsCapturing());
  m_Helper->RequestCaptureUI(0.5f, 0.5f, 0.5f, 0.5f, [&] { ++callsB; });
  RenderFrame();  // A completes: callback only; B draws and asks for its read-back
  EXPECT_EQ(callsA, 1);
  EXPECT_EQ(canvas->GetGameObject().Layer(), kUILayer) << "A still puts its canvas back";
  EXPECT_TRUE(m_Helper->IsCapturing()) << "A did not end B";
  ASSERT_NE(UICaptureFeature::Instance(), nullptr);
  // Had A's completion stopped the feature, B's capture texture would be gone before its own
  // read-back finished.
  EXPECT_TRUE(UICaptureFeature::Instance()->IsUsing());
  EXPECT_FALSE(m_Helper->IsDone());
  RenderFrame();
  EXPECT_EQ(callsB, 1);
  EXPECT_TRUE(m_Helper->IsDone());
  EXPECT_FALSE(m_Helper->HasError());
  // 0.5 * 32 = 16 is B's width. A's canvas rectangle would have given 8.
  EXPECT_EQ(m_Helper->Width(), 16);
  EXPECT_EQ(callsA, 1);

  // Reset while waiting for the end of the frame, then destruction during a read-back.
  int callsC = 0, callsD = 0;
  // Here no frame has drawn yet when Reset comes. The callback still runs once in the next frame,
  // so a caller that waits for it is not left hanging.
  m_Helper->RequestCaptureFullscreenUI([&] { ++callsC; });
  m_Helper->Reset();
  RenderFrame();
  EXPECT_EQ(callsC, 1);
  EXPECT_FALSE(m_Helper->IsDone()) << "the reset helper stays idle";
  m_Helper->RequestCaptureTargetCanvas(canvas, [&] { ++callsD; });
  RenderFrame();
  // The read-back is still in flight. The canvas layers and the callback are dealt with in the
  // next frame, after the helper is gone, so the captured callsD and the canvas have to outlive
  // it.
  Object::DestroyImmediate(&m_Helper->GetGameObject());
  m_Helper = nullptr;
  EXPECT_FALSE(UICaptureFeature::Instance()->IsUsing()) << "destruction resets";
  RenderFrame();
  EXPECT_EQ(callsD, 1);
  EXPECT_EQ(canvas->GetGameObject().Layer(), kUILayer);
}

TEST_F(UICaptureHelperTest, SaveFailureIsLoggedAndReportedAsFalse) {
  MakeCaptureScene();
  m_Helper->RequestCaptureFullscreenUI();
  RunCapture();
  // A plain file with the folder's name makes it impossible to create that folder, which forces
  // the save to fail after a good capture.
  File::WriteAllText(DataPath() + "/file", "x");
  const std::string path = DataPath() + "/file/ui.png";  // its folder is a file
  m_Log->Clear();
  EXPECT_FALSE(m_Helper->SaveTextureToFile(path));
  // The failed save is logged at Info level, next to the folder message, and the caller learns of
  // it from the false return value.
  auto infos = m_Log->Messages(LogLevel::Info);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0], "[UICaptureCaptureUI] Create Directory: " + DataPath() + "/file");
  EXPECT_EQ(infos[1].rfind("UICaptureCaptureUI] Save Failed, filePath: " + path + ", reason: ", 0),
            0u)
      << infos[1];
  // Saving again over an existing file replaces it.
  EXPECT_TRUE(m_Helper->SaveTextureToFile(DataPath() + "/ui.png"));
  EXPECT_TRUE(m_Helper->SaveTextureToFile(DataPath() + "/ui.png"));
}

// Drives the feature directly without a request from the helper, to pin when its texture exists
// and who ends its life.
TEST_F(UICaptureHelperTest, CaptureFeatureDrawsOnlyOnOverlayCamerasWhileInUse) {
  MakeCaptureScene();
  ASSERT_NE(UICaptureFeature::Instance(), nullptr);
  UICaptureFeature& feature = *UICaptureFeature::Instance();
  RenderFrame();
  EXPECT_EQ(feature.GetCapture(), nullptr);
  EXPECT_EQ(Record("UI").IndexOf("BeginSample", "UICaptureDrawPass"), -1);
  feature.StartCapture();
  RenderFrame();
  // The texture belongs to the feature, and StopCapture releases it. After that, t must not be
  // used.
  RenderTexture* t = feature.GetCapture();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(), 32);
  EXPECT_EQ(t->Height(), 24);
  EXPECT_EQ(t->Descriptor().colorFormat, RenderTextureFormat::ARGB32);
  EXPECT_EQ(t->Descriptor().depthBufferBits, 0);
  EXPECT_EQ(t->Descriptor().memoryless, RenderTextureMemoryless::Depth);
  EXPECT_EQ(t->GetFilterMode(), FilterMode::Bilinear);
  EXPECT_TRUE(NearColor(t->GetColor(0, 0), {0, 0, 0, 1})) << "cleared to (0, 0, 0, 1)";
  EXPECT_TRUE(NearColor(t->GetColor(27, 20), kGreen));
  EXPECT_EQ(Record("Base").IndexOf("BeginSample", "UICaptureDrawPass"), -1);
  EXPECT_TRUE(NearColor(UIPixel(), kGreen)) << "the UI is still on the screen";
  RenderFrame();
  // The same pointer in the second frame means that the texture is reused while the feature is in
  // use, and not made anew per frame.
  EXPECT_EQ(feature.GetCapture(), t) << "kept while in use";
  feature.StopCapture();
  EXPECT_EQ(feature.GetCapture(), nullptr);
  feature.StartCapture();
  RenderFrame();
  // Disposing in the middle of a capture must release the texture as well, without a StopCapture
  // before it.
  feature.Dispose();
  EXPECT_EQ(feature.GetCapture(), nullptr);
  EXPECT_EQ(UICaptureFeature::Instance(), &feature) << "disposal keeps the instance";
  // Dropping the pipeline destroys the feature, so the reference above is invalid from here on.
  // Only the static Instance can still be asked.
  m_Pipeline.reset();
  EXPECT_EQ(UICaptureFeature::Instance(), nullptr);
  EXPECT_FALSE(m_Log->Contains("leaked"));
}

TEST_F(UICaptureHelperTest, TryOutComponentShowsACopyAndSavesUnderTheDataFolder) {
  MakeCaptureScene();
  Canvas* canvas = MakeCanvas();
  GameObject* helperObject = &m_Helper->GetGameObject();
  // The component sits on the same object as the helper. Its fields are filled in before the first
  // frame, in which Start runs.
  auto* test = helperObject->AddComponent<UICaptureTest>();
  auto* image = canvas->GetGameObject().AddComponent<RawImage>();
  test->m_CaptureUI1 = &canvas->GetGameObject();
  test->m_RawImage = image;
  EXPECT_EQ(test->m_SavePath, "Assets/Res/Temp/UICapture.png");
  RenderFrame();  // Start finds the helper
  test->CaptureAndShow();
  RunCapture();
  ASSERT_TRUE(test->CopyTexture());
  // The image shows the component's copy and not the helper's cached texture, which a Reset would
  // take away.
  EXPECT_EQ(image->GetTexture(), test->CopyTexture());
  EXPECT_EQ(test->SaveFilePath(),
            Path::Combine(Application::DataPath(), "../", "Assets/Res/Temp/UICapture.png"));
  // The image outlives the component, so its texture must be cleared, or it would go on pointing
  // at a destroyed copy.
  Object::DestroyImmediate(test);
  EXPECT_EQ(image->GetTexture(), nullptr) << "the copy goes with the component";
}

}  // namespace
}  // namespace render_test
