/*
 * Runs one UI capture at a time, from the request to the pixels. The request methods end in
 * RequestCaptureUI, which resets the helper and starts the coroutine CaptureUI; that waits for the
 * frame to be drawn and then asks for a GPU read-back, whose completion sets the flags and the
 * size. The texture and file methods work from the bytes in m_ReadData and give nothing until a
 * capture is done without an error. Work that resumes later compares the capture id it began with
 * to m_CaptureId and leaves the helper alone when they differ.
 */
#include "render_features/ui_capture/UICaptureHelper.h"

#include <fmt/format.h>

#include "engine/async/FrameRoutines.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/AsyncGPUReadback.h"
#include "engine/render/PngWriter.h"
#include "engine/render/Texture.h"
#include "render_features/ui_capture/UICaptureFeature.h"

using namespace engine;

namespace {

// A vector in the platform's default text form.
std::string VectorText(glm::vec2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }

// trunc(clamp01(v) * side); the comparisons are false for a NaN, which counts as 0.
int Fraction(float v, int side) {
  float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return static_cast<int>(c * static_cast<float>(side));
}

}  // namespace

void UICaptureHelper::SetLayer(GameObject& go, int layer) {
  go.SetLayer(layer);
  for (Transform* child : go.GetTransform().Children()) {
    GameObject& c = child->GetGameObject();
    // An inactive child is skipped together with everything below it, even objects that are active
    // in themselves.
    if (c.ActiveInHierarchy()) SetLayer(c, layer);
  }
}

void UICaptureHelper::SetLayer(GameObject& go, std::string_view layerName) {
  // The name is looked up once; the recursion then works with the number.
  SetLayer(go, LayerMask::NameToLayer(layerName));
}

// The pivot is the fraction of the size that lies below and left of the anchored position. With
// position (10, 20), pivot (0.5, 0.5) and size 200 x 100 the corner is (10 - 100, 20 - 50) = (-90,
// -30).
glm::vec2 UICaptureHelper::CalculateBottomLeftCorner(const RectTransform& rect) {
  return rect.AnchoredPosition() - rect.Pivot() * rect.Rect().Size();
}

glm::vec2 UICaptureHelper::CalculateTopRightCorner(const RectTransform& rect) {
  // The rest of the size lies above and to the right: the same rectangle gives (10 + 100, 20 + 50)
  // = (110, 70).
  return rect.AnchoredPosition() + (glm::vec2(1.0f) - rect.Pivot()) * rect.Rect().Size();
}

UICaptureHelper::CaptureParams UICaptureHelper::CalculateCaptureParams(const RectTransform& rect) {
  const glm::vec2 lb = CalculateBottomLeftCorner(rect);
  const glm::vec2 rt = CalculateTopRightCorner(rect);
  Log::Info(fmt::format("lb = {0}, rt = {1}", VectorText(lb), VectorText(rt)));
  // The reference is the assigned full-screen rectangle, else the parent, else the rectangle
  // itself. It supplies only the size to divide by; its own position does not enter.
  const RectTransform* reference = fullscreenRectTrans.Get();
  if (!reference) reference = rect.ParentRect();
  if (!reference) reference = &rect;
  const UiRect r = reference->Rect();
  const float W = r.width, H = r.height;
  // The anchored position is taken as relative to the reference rectangle's centre.
  CaptureParams p{lb.x / W + 0.5f, lb.y / H + 0.5f, (rt.x - lb.x) / W, (rt.y - lb.y) / H};
  Log::Info(fmt::format("x = {0}, y = {1}, w = {2}, h = {3}", p.x, p.y, p.w, p.h));
  // For a centred 480 x 270 rectangle at (0, 0) in a 1920 x 1080 reference, lb is (-240, -135) and
  // rt is (240, 135), which gives x = y = 0.375 and w = h = 0.25.
  return p;
}

RectInt UICaptureHelper::CapturePixelRect(float x, float y, float w, float h, int textureWidth,
                                          int textureHeight) {
  RectInt r{Fraction(x, textureWidth), Fraction(y, textureHeight), Fraction(w, textureWidth),
            Fraction(h, textureHeight)};
  // A rectangle that runs over the far edge loses the excess: on a side of 1000, x = 0.75 and w =
  // 0.5 give 750 and 500, and the width is cut to 250. With x at 1 or more nothing is left and the
  // width is 0.
  if (r.x + r.width > textureWidth) r.width = textureWidth - r.x;
  if (r.y + r.height > textureHeight) r.height = textureHeight - r.y;
  return r;
}

void UICaptureHelper::RequestCaptureFullscreenUI(Callback callback) {
  RequestCaptureUI(0.0f, 0.0f, 1.0f, 1.0f, std::move(callback));
}

void UICaptureHelper::RequestCaptureUI(float x, float y, float w, float h, Callback callback) {
  // A refused request drops its callback without calling it, so a caller that depends on the
  // callback must check IsCapturing first.
  if (m_IsCapturing) {
    Log::Info("[UICaptureHelper] IsCapturing, return");
    return;
  }
  // Reset comes before the flag is set, because it clears the flag, and before the id is passed
  // on, because it moves the id forward.
  Reset();
  m_IsCapturing = true;
  CaptureUI(x, y, w, h, std::move(callback), m_CaptureId).Forget();
}

void UICaptureHelper::RequestCaptureTargetCanvas(Canvas* canvas, Callback callback) {
  // Tested here as well as in RequestCaptureUI: a refusal there would come after the layers had
  // moved and would drop the callback that puts them back.
  if (m_IsCapturing) {
    Log::Info("[UICaptureHelper] IsCapturing, return");
    return;
  }
  if (!canvas) throw ArgumentNullException("canvas");
  GameObject& go = canvas->GetGameObject();
  // Read before the move, since this number is what the callback gives back to the object and its
  // active descendants.
  const int layer = go.Layer();
  SetLayer(go, "UICapture");
  const CaptureParams p = CalculateCaptureParams(RectTransform::Of(go));
  // The layers go back even when this helper is gone by then.
  Callback done = [target = Ref<GameObject>(&go), layer, callback = std::move(callback)] {
    if (GameObject* g = target.Get()) SetLayer(*g, layer);
    if (callback) callback();
  };
  RequestCaptureUI(p.x, p.y, p.w, p.h, std::move(done));
}

Task<void> UICaptureHelper::CaptureUI(float x, float y, float w, float h, Callback callback,
                                      int id) {
  // The helper can be destroyed while the coroutine waits, so after the wait it is reached through
  // this reference before any member is touched.
  const Ref<UICaptureHelper> self(this);
  // Switched on before the wait, so that the overlay cameras of this frame still queue the draw
  // pass.
  if (UICaptureFeature* feature = UICaptureFeature::Instance()) feature->StartCapture();
  co_await EndOfFrame();
  // Reset or destroyed meanwhile: this capture owes only its callback.
  UICaptureHelper* helper = self.Get();
  // The feature is not stopped here: a Reset during the capture has already done so, and by now
  // the feature may be serving a later capture.
  if (!helper || helper->m_CaptureId != id) {
    if (callback) callback();
    co_return;
  }
  UICaptureFeature* feature = UICaptureFeature::Instance();
  RenderTexture* tex = feature ? feature->GetCapture() : nullptr;
  // Null when there is no feature or when no overlay camera was rendered since the capture began.
  // The flags are settled before the callback, so the callback sees the failure and may start a
  // new request.
  if (!tex) {
    m_IsCapturing = false;
    m_IsDone = true;
    m_HasError = true;
    if (feature) feature->StopCapture();
    Log::Warning("[UICaptureCaptureUI] Capture Failed, PipelineFeature.GetCapture() == null");
    if (callback) callback();
    co_return;
  }
  const int TW = tex->Width(), TH = tex->Height();
  const RectInt r = CapturePixelRect(x, y, w, h, TW, TH);
  Log::Info(fmt::format("[UICaptureCaptureUI] CaptureUI, x: {0}, y: {1}, w: {2}, h: {3}", r.x, r.y,
                        r.width, r.height));
  // The whole texture's size; the rectangle's rows fill its beginning.
  m_ReadData = NativeByteArray(static_cast<size_t>(TW) * static_cast<size_t>(TH) * 4);
  AsyncGPUReadback::Callback completion =
      [self, id, callback = std::move(callback)](const AsyncGPUReadbackRequest& request) {
        // The read-back can finish long after the request, so the helper and the id are checked a
        // second time.
        UICaptureHelper* current = self.Get();
        if (!current || current->m_CaptureId != id) {
          if (callback) callback();
          return;
        }
        // The texture is the source of the read-back, so it goes back to the pool only now that
        // the copy has ended.
        if (UICaptureFeature* f = UICaptureFeature::Instance()) f->StopCapture();
        current->m_IsCapturing = false;
        current->m_IsDone = true;
        current->m_HasError = request.hasError;
        // After an error the width and height keep the values of an earlier capture; HasError has
        // to be checked before they are used.
        if (request.hasError) {
          Log::Warning("[UICaptureCaptureUI] Capture Failed, Corvane Failed");
        } else {
          current->m_Width = request.width;
          current->m_Height = request.height;
          Log::Info("[UICaptureCaptureUI] Capture Success");
        }
        if (callback) callback();
      };
  // The rectangle is passed as x, width, y, height, not in the order of RectInt's fields.
  AsyncGPUReadback::RequestIntoNativeArray(m_ReadData, tex, 0, r.x, r.width, r.y, r.height, 0, 1,
                                           TextureFormat::RGBA32, std::move(completion));
}

std::unique_ptr<Texture2D> UICaptureHelper::MakeTexture() const {
  if (!m_IsDone || m_HasError || !m_ReadData.IsCreated()) return nullptr;
  auto t = std::make_unique<Texture2D>("UICapture", m_Width, m_Height);
  t->LoadRawTextureData(m_ReadData.AsSpan());
  t->Apply();
  return t;
}

Texture2D* UICaptureHelper::GetTexture() {
  // A null result is not kept, so a call made too early does no harm to a later one. The pointer
  // handed out ends with the next Reset, which every accepted request also performs.
  if (!m_Texture) m_Texture = MakeTexture();
  return m_Texture.get();
}

std::unique_ptr<Texture2D> UICaptureHelper::GetTextureCopy() { return MakeTexture(); }

bool UICaptureHelper::SaveTextureToFile(const std::string& path) {
  if (!m_IsDone || m_HasError || !m_ReadData.IsCreated()) return false;
  std::vector<std::uint8_t> png = PngWriter::Encode(m_Width, m_Height, m_ReadData.AsSpan(), true);
  try {
    const std::string folder = Path::GetDirectoryName(path);
    // A bare file name has no folder part, and then there is nothing to create.
    if (!folder.empty() && !Directory::Exists(folder)) {
      Log::Info("[UICaptureCaptureUI] Create Directory: " + folder);
      Directory::CreateDirectory(folder);
    }
    File::WriteAllBytes(path, png);
    Log::Info("[UICaptureCaptureUI] Save Success, filePath: " + path);
    return true;
  } catch (const std::exception& e) {
    Log::Info(
        fmt::format("UICaptureCaptureUI] Save Failed, filePath: {0}, reason: {1}", path, e.what()));
    return false;
  }
}

void UICaptureHelper::Reset() {
  // Only a helper that is capturing stops the feature; an idle one would otherwise end a capture
  // that another helper has under way. The test must come before the flag is cleared below.
  if (m_IsCapturing)
    if (UICaptureFeature* feature = UICaptureFeature::Instance()) feature->StopCapture();
  m_Texture.reset();
  m_ReadData.Dispose();
  m_IsCapturing = false;
  m_IsDone = false;
  m_HasError = false;
  // Makes a waiting coroutine or read-back see that its capture is over.
  ++m_CaptureId;
}
