/*
 * Builds a render pipeline from a JSON asset and draws the cameras of a frame with it. The
 * constructor reads the settings, makes the optional extension and creates the renderers, so
 * renderer types, feature types and the extension factory must be registered before it runs.
 * Render sorts the cameras and draws each base camera with its overlays; for each camera drawn it
 * culls, fills a RenderingData and hands that to the chosen renderer. The factory, the type table,
 * the frame event and the current-pipeline pointer are shared by the whole process.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/render/Display.h"

namespace engine {

namespace {
// A local static is created on first use, so the factory can be set during static initialisation
// too.
RenderPipelineExtension::Factory& ExtensionFactory() {
  static RenderPipelineExtension::Factory s_Factory;
  return s_Factory;
}
}  // namespace

// Affects pipelines constructed later, as the constructor is where the factory is called. An empty
// factory means no extension.
void RenderPipelineExtension::SetFactory(Factory factory) {
  ExtensionFactory() = std::move(factory);
}
const RenderPipelineExtension::Factory& RenderPipelineExtension::GetFactory() {
  return ExtensionFactory();
}

RendererTypes& RendererTypes::Global() {
  static RendererTypes s_Types;
  return s_Types;
}

// Registering a name again replaces its factory.
void RendererTypes::Register(std::string typeName, Factory factory) {
  m_Factories[std::move(typeName)] = std::move(factory);
}

// Null for an unknown name; otherwise a pointer to the table's own entry, not a copy.
const RendererTypes::Factory* RendererTypes::Find(std::string_view typeName) const {
  auto it = m_Factories.find(typeName);
  return it == m_Factories.end() ? nullptr : &it->second;
}

// One event for all pipelines, raised in Render before the cameras are sorted.
Event<ScriptableRenderContext&, const std::vector<Camera*>&>&
RenderPipeline::BeginContextRendering() {
  static Event<ScriptableRenderContext&, const std::vector<Camera*>&> s_Event;
  return s_Event;
}

namespace {

// The fallback stands for a missing key only. A key that is present must convert to T, and the
// conversion error is rethrown with the key's name.
template <class T>
T ReadOr(const Json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const std::exception&) {
    throw JsonException(std::string("render pipeline asset: \"") + key + "\" has the wrong type");
  }
}

}  // namespace

// Remembers the pipeline that was current so that it can be restored. When a constructor throws,
// the destructor doesn't run, so the catch block below has to undo the work itself.
RenderPipeline::RenderPipeline(const Json& asset, GpuCapabilities caps)
    : m_Device(std::make_unique<CpuDevice>(caps)), m_Previous(s_Current) {
  if (!asset.is_object()) throw JsonException("render pipeline asset: expected an object");
  m_Settings.supportsCameraOpaqueTexture = ReadOr(asset, "supportsCameraOpaqueTexture", false);
  m_Settings.supportsCameraDepthTexture = ReadOr(asset, "supportsCameraDepthTexture", false);
  m_Settings.renderScale = ReadOr(asset, "renderScale", 1.0f);
  m_Settings.defaultRenderer = ReadOr(asset, "defaultRenderer", 0);
  if (const auto& factory = RenderPipelineExtension::GetFactory()) m_Extension = factory(asset);
  auto renderers = asset.find("renderers");
  if (renderers == asset.end() || !renderers->is_array() || renderers->empty())
    throw JsonException("render pipeline asset: \"renderers\" must be a non-empty array");
  // Set before the renderers are made, so their factories and features already find this pipeline
  // as the current one.
  s_Current = this;
  try {
    for (const Json& r : *renderers) {
      if (!r.is_object()) throw JsonException("renderer asset: expected an object");
      std::string type = ReadOr<std::string>(r, "type", "");
      const RendererTypes::Factory* factory = RendererTypes::Global().Find(type);
      if (!factory) throw JsonException("renderer asset: unknown renderer type '" + type + "'");
      std::vector<std::unique_ptr<ScriptableRendererFeature>> features;
      if (auto f = r.find("features"); f != r.end()) {
        if (!f->is_array()) throw JsonException("renderer asset: \"features\" must be an array");
        for (const Json& entry : *f)
          features.push_back(RendererFeatureTypes::Global().CreateFromEntry(entry));
      }
      // Stands in for missing fields. Being a static object, it lets the conditional below yield a
      // reference without copying the JSON.
      static const Json kNoFields = Json::object();
      auto fields = r.find("fields");
      m_Renderers.push_back(
          (*factory)(std::move(features), fields != r.end() ? *fields : kNoFields));
      // The renderer is already in the list here, so if creating its features throws, the catch
      // block disposes it with the others.
      m_Renderers.back()->CreateFeatures();
    }
  } catch (...) {
    for (auto& r : m_Renderers) r->Dispose();
    m_Renderers.clear();
    s_Current = m_Previous;
    throw;
  }
  // An index outside the list falls back to 0: with two renderers, 5 becomes 0. GetRenderer relies
  // on this value being valid.
  if (m_Settings.defaultRenderer < 0 || m_Settings.defaultRenderer >= RendererCount())
    m_Settings.defaultRenderer = 0;
}

// Detaching comes first so that the engine no longer calls into this object. Renderers are
// disposed before the leak report, so that what they give back to the pool isn't reported as
// leaked.
RenderPipeline::~RenderPipeline() {
  Detach();
  for (auto& r : m_Renderers) r->Dispose();
  m_Device->Pool().ReportLeaks();
  m_Renderers.clear();
  // Restores the earlier pipeline only if this one is still current; a pipeline made later keeps
  // its place.
  if (s_Current == this) s_Current = m_Previous;
}

// Any index out of range, such as the -1 of a camera that names no renderer, selects the default.
// The list is never empty, because the constructor rejects an empty array.
ScriptableRenderer& RenderPipeline::GetRenderer(int index) {
  if (index < 0 || index >= RendererCount()) index = m_Settings.defaultRenderer;
  return *m_Renderers[static_cast<size_t>(index)];
}

void RenderPipeline::Attach(Engine& engine) {
  m_Engine = &engine;
  // The hook captures this, so it must be removed before the pipeline goes away; the destructor
  // does that through Detach.
  engine.SetRenderHook([this] { Render(Camera::AllCameras()); });
}

void RenderPipeline::Detach() {
  // The engine may already be gone, so the stored pointer is compared with the current engine and
  // used only when they match.
  if (m_Engine && Engine::HasCurrent() && &Engine::Current() == m_Engine)
    m_Engine->SetRenderHook(nullptr);
  m_Engine = nullptr;
}

void RenderPipeline::Render(const std::vector<Camera*>& cameras) {
  ProfilerScope scope("RenderPipeline.Render");
  ScriptableRenderContext context(*m_Device);
  // Without a running engine the frame number is 0, so Render also works on its own.
  int frame =
      Engine::HasCurrent() ? static_cast<int>(Engine::Current().GetClock().FrameCount()) : 0;
  m_Device->Recorder().BeginFrame(frame);
  BeginContextRendering().Invoke(context, cameras);
  // Sorts a copy, as the caller's list is const. The stable sort keeps cameras of equal depth in
  // their given order.
  std::vector<Camera*> sorted = cameras;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
  // Overlay cameras are skipped here, since they are drawn as part of a base camera's stack. Life
  // is checked at each turn because drawing an earlier camera can run code that ends a later one.
  for (Camera* c : sorted)
    if (c->IsAlive() && c->RenderType() == CameraRenderType::Base) RenderCameraStack(context, *c);
  m_Device->SetCameraTarget(nullptr);
  m_Device->Pool().EndFrame();
}

void RenderPipeline::RenderCameraStack(ScriptableRenderContext& context, Camera& baseCamera) {
  std::vector<Camera*> stack{&baseCamera};
  for (Camera* overlay : baseCamera.Stack())
    if (overlay->RenderType() == CameraRenderType::Overlay && overlay->IsActiveAndEnabled())
      stack.push_back(overlay);
  // Finds the last camera with a non-empty area, as that one must resolve to the final target. If
  // the third of three cameras has zero width, last is 1 and the second camera resolves; if all
  // are empty, last stays -1 and nothing is drawn.
  int last = -1;
  for (int i = 0; i < static_cast<int>(stack.size()); ++i)
    if (stack[static_cast<size_t>(i)]->PixelWidth() > 0 &&
        stack[static_cast<size_t>(i)]->PixelHeight() > 0)
      last = i;
  // Asked once per stack, so that all its cameras render at the same size.
  const float renderScale = last >= 0 ? StackRenderScale(baseCamera) : 1.0f;
  for (int i = 0; i <= last; ++i) {
    Camera& cam = *stack[static_cast<size_t>(i)];
    if (cam.PixelWidth() <= 0 || cam.PixelHeight() <= 0) continue;
    RenderSingleCamera(context, cam, baseCamera, i == last, renderScale);
  }
  m_Device->Pool().EndStack();
}

// The extension gets a CameraData with just the fields set here: the renderer, matrices and target
// descriptor don't exist yet, so it can't rely on them. Without an extension the asset's scale
// applies.
float RenderPipeline::StackRenderScale(Camera& baseCamera) const {
  if (!m_Extension) return m_Settings.renderScale;
  CameraData cd;
  cd.camera = &baseCamera;
  cd.baseCamera = &baseCamera;
  cd.cameraType = baseCamera.Type();
  cd.isSceneViewCamera = cd.cameraType == CameraType::SceneView;
  cd.isPreviewCamera = cd.cameraType == CameraType::Preview;
  cd.pixelRect = baseCamera.PixelRect();
  cd.pixelWidth = cd.pixelRect.width;
  cd.pixelHeight = cd.pixelRect.height;
  cd.renderScale = m_Settings.renderScale;
  return m_Extension->StackRenderScale(baseCamera, cd, m_Settings);
}

// Combines two cameras. View, projection, position, aspect, depth clearing and render type come
// from the camera being drawn; target, pixel rectangle, camera type, texture needs and
// post-processing come from the base, so the whole stack agrees on them.
RenderingData RenderPipeline::InitializeRenderingData(Camera& camera, Camera& baseCamera,
                                                      const CullingResults& cull,
                                                      bool resolveFinalTarget,
                                                      ScriptableRenderer& renderer,
                                                      float renderScale) {
  RenderingData data;
  data.cullResults = cull;
  CameraData& cd = data.cameraData;
  cd.camera = &camera;
  cd.baseCamera = &baseCamera;
  cd.renderer = &renderer;
  cd.renderType = camera.RenderType();
  cd.cameraType = baseCamera.Type();
  cd.isSceneViewCamera = cd.cameraType == CameraType::SceneView;
  cd.isPreviewCamera = cd.cameraType == CameraType::Preview;
  cd.targetTexture = baseCamera.TargetTexture();
  RectInt rect = baseCamera.PixelRect();
  cd.pixelRect = rect;
  cd.pixelWidth = rect.width;
  cd.pixelHeight = rect.height;
  cd.aspectRatio = camera.Aspect();
  cd.renderScale = renderScale;
  // The stack renders at its scale; the final copy to the camera's target scales back.
  const bool scaled = renderScale != 1.0f;
  // At scale 1 the rectangle's size is taken exactly, without ScaledSide. pixelWidth and
  // pixelHeight above stay unscaled either way.
  cd.cameraTargetDescriptor = RenderTextureDescriptor(
      scaled ? ScaledSide(rect.width, renderScale) : rect.width,
      scaled ? ScaledSide(rect.height, renderScale) : rect.height, RenderTextureFormat::ARGB32, 32);
  // Either the base camera or the pipeline asset can ask for the texture; neither can veto the
  // other.
  cd.requiresOpaqueTexture =
      baseCamera.RequiresOpaqueTexture() || m_Settings.supportsCameraOpaqueTexture;
  cd.requiresDepthTexture =
      baseCamera.RequiresDepthTexture() || m_Settings.supportsCameraDepthTexture;
  cd.postProcessEnabled = baseCamera.RenderPostProcessing();
  cd.resolveFinalTarget = resolveFinalTarget;
  cd.clearDepth = camera.ClearDepth();
  cd.defaultOpaqueSortFlags = SortingCriteria::CommonOpaque;
  cd.worldSpaceCameraPos = camera.GetTransform().Position();
  cd.viewMatrix = camera.WorldToCameraMatrix();
  cd.projectionMatrix = camera.ProjectionMatrix();
  cd.caps = m_Device->Capabilities();
  data.lightData.mainLightIndex = cull.mainLightIndex;
  data.lightData.visibleLights = cull.visibleLights;
  data.postProcessingEnabled = cd.postProcessEnabled;
  // The pipeline's own fields are complete: the frame fields start from their reset values.
  data.ResetFrameFields();
  return data;
}

void RenderPipeline::RenderSingleCamera(ScriptableRenderContext& context, Camera& camera,
                                        Camera& baseCamera, bool resolveFinalTarget,
                                        float renderScale) {
  // An overlay without its own renderer uses the base camera's; if that is negative too,
  // GetRenderer picks the default.
  int index = camera.RendererIndex() >= 0 ? camera.RendererIndex() : baseCamera.RendererIndex();
  ScriptableRenderer& renderer = GetRenderer(index);
  RenderTexture* target = baseCamera.TargetTexture();
  m_Device->SetCameraTarget(target ? target : &Display::Main().Backbuffer());
  m_Device->Recorder().BeginCamera(camera.Name());
  Camera::SetCurrent(&camera);
  ScriptableCullingParameters cullingParameters;
  ScriptableRenderContext::TryGetCullingParameters(camera, cullingParameters);
  // The real RenderingData needs the culling results, so the renderer adjusts the culling
  // parameters with a temporary one in which the pipeline has set just the camera.
  RenderingData probe;
  probe.cameraData.camera = &camera;
  renderer.SetupCullingParameters(cullingParameters, probe.cameraData);
  CullingResults cull = context.Cull(cullingParameters);
  // Set again so that the renderer's code sees this camera even if culling changed the current
  // one.
  Camera::SetCurrent(&camera);
  RenderingData data =
      InitializeRenderingData(camera, baseCamera, cull, resolveFinalTarget, renderer, renderScale);
  try {
    // Old passes are cleared before features queue new ones; Setup then sees the queued passes,
    // and Execute runs last.
    renderer.Clear(data.cameraData.renderType);
    renderer.AddRenderPasses(data);
    renderer.Setup(context, data);
    renderer.Execute(context, data);
  } catch (const std::exception& e) {
    // As in the engine: a failing feature or pass costs this camera's image, not the frame loop.
    Log::Exception(e);
  }
  // Reached after success and after a logged failure alike, so the pool and the recorder close
  // this camera before the next one begins.
  m_Device->Unbind();
  m_Device->Pool().EndCamera();
  m_Device->Recorder().EndCamera();
  Camera::SetCurrent(nullptr);
  context.Submit();
}

}  // namespace engine
