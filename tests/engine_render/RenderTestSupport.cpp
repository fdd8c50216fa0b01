/*
 * Builds the small world the render tests run in and reads its results back. The fixture's
 * constructor registers the renderer and feature types and resets the hooks and the display; a
 * test then calls MakePipeline, places cameras and objects, renders a frame and looks at the
 * recorded commands or the pixels. Device() and Record() go through the pipeline, so MakePipeline
 * has to come before them. The hook table and the display are shared by the whole process, which
 * is why each fixture resets them.
 */
#include "tests/engine_render/RenderTestSupport.h"

#include <png.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CpuDevice.h"

namespace render_test {

using namespace engine;

// The static initialiser builds and registers the shader on the first call only; later calls
// return the same object, so materials share it.
std::shared_ptr<Shader> FlatShader() {
  static std::shared_ptr<Shader> s_Shader = [] {
    auto s = std::make_shared<Shader>("Test/Flat");
    ShaderPass p;
    p.name = "Flat";
    p.lightMode = "SRPDefaultUnlit";
    p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
      out.positionCS = ctx.viewProjection * ctx.objectToWorld * glm::vec4(in.position, 1.0f);
      out.v[0] = in.uv.x;
      out.v[1] = in.uv.y;
    };
    p.fragment = [](const ShaderContext& ctx, const Varyings&, glm::vec4& out) {
      // The property id is looked up once and kept. White is passed along as the value for a
      // missing _Color.
      static const int id = Shader::PropertyToID("_Color");
      out = ctx.Vector(id, glm::vec4(1.0f));
      return true;
    };
    s->AddPass(std::move(p));
    ShaderLibrary::Global().Register(s);
    return s;
  }();
  return s_Shader;
}

std::shared_ptr<Material> FlatMaterial(const std::string& name, const glm::vec4& color) {
  auto m = std::make_shared<Material>(FlatShader(), name);
  m->SetColor("_Color", color);
  return m;
}

// A function-local static is built on first use, so the order in which files initialise their
// globals doesn't matter.
std::map<std::string, HookFeature::Hook>& HookFeature::Hooks() {
  static std::map<std::string, Hook> s_Hooks;
  return s_Hooks;
}

// Type registration runs once per process, guarded by the static, while the hooks and display are
// reset for every test.
RenderTest::RenderTest() {
  static bool s_Registered = [] {
    MinimalRenderer::Register();
    RendererFeatureTypes::Global().Register<HookFeature>("HookFeature");
    return true;
  }();
  (void)s_Registered;
  HookFeature::Hooks().clear();
  UseTestDisplay();
}

void RenderTest::UseTestDisplay() {
  Display::Main().SetSize(32, 24);
  Display::Main().Backbuffer().FillColor(glm::vec4(0.0f));
}

RenderTest::~RenderTest() {
  // The pipeline goes first, so the hooks its features may look up are still in place while it
  // shuts down.
  m_Pipeline.reset();
  HookFeature::Hooks().clear();
}

void RenderTest::MakePipeline(Json features, const std::string& type, Json fields) {
  Json asset = {{"renderers",
                 Json::array({Json{{"type", type}, {"features", features}, {"fields", fields}}})}};
  // The old pipeline is destroyed before the new one is built. Assignment alone would construct
  // the new one first, and both would exist for a moment.
  m_Pipeline.reset();
  m_Pipeline = std::make_unique<RenderPipeline>(asset);
  m_Pipeline->Attach(Eng());
}

Camera* RenderTest::MakeCamera(const std::string& name, glm::vec3 position, CameraRenderType type) {
  GameObject* go = GameObject::Create(name);
  go->GetTransform().SetPosition(position);
  Camera* cam = go->AddComponent<Camera>();
  cam->SetRenderType(type);
  // An opaque black background gives known pixels wherever nothing is drawn; a test that needs
  // other clearing changes it on the returned camera.
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
  return cam;
}

MeshRenderer* RenderTest::MakeObject(const std::string& name, std::shared_ptr<Mesh> mesh,
                                     std::shared_ptr<Material> material, glm::vec3 position,
                                     glm::vec3 scale, int layer) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->GetTransform().SetPosition(position);
  go->GetTransform().SetLocalScale(scale);
  MeshRenderer* r = go->AddComponent<MeshRenderer>();
  r->SetMesh(std::move(mesh));
  r->SetSharedMaterial(std::move(material));
  return r;
}

const CameraRecord& RenderTest::Record(const std::string& camera) {
  const CameraRecord* r = Device().Recorder().LastFrame().Camera(camera);
  static const CameraRecord kEmpty;
  // An ASSERT can't be used in a function that returns a value, so a missing camera is reported
  // here and an empty record lets the caller go on.
  EXPECT_TRUE(r) << "no record for camera " << camera;
  return r ? *r : kEmpty;
}

std::vector<std::uint8_t> ReadPng(const std::string& path, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // The format must be set between the two read calls: the first fills in the size, and
  // PNG_IMAGE_SIZE and the decoder both use the format. A 3x2 image takes 3 * 2 * 4 = 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return out;
}

::testing::AssertionResult NearColor(const glm::vec4& got, const glm::vec4& want, float tolerance) {
  for (int i = 0; i < 4; ++i)
    if (!(std::abs(got[i] - want[i]) <= tolerance))
      return ::testing::AssertionFailure()
             << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") want ("
             << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
  // Reached when all four channels are within tolerance. The negated comparison above makes a NaN
  // channel fail, since no comparison with NaN is true.
  return ::testing::AssertionSuccess();
}

}  // namespace render_test
