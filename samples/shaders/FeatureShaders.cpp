/*
 * Builds the sample's character, shadow, portrait, reflection and UI image shaders, plus a compute
 * shader for screen-space planar reflections, and registers them in the two global libraries.
 * Graphics passes read properties in prepare, keep them in uniform slots, and use the slots in
 * their vertex and fragment programs. The compute kernels work as a chain on one shared buffer:
 * clear it, scatter mirrored pixel sources into it, then resolve it into a colour texture. The
 * transparent reflective surface samples its reflection from a global texture and uses the alpha
 * as a mixing weight.
 */
#include "samples/shaders/FeatureShaders.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/render/ComputeShader.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "samples/shaders/EffectShaders.h"

namespace samples {

using engine::ShaderContext;
using engine::ShaderPass;
using engine::ShaderUniforms;
using engine::Varyings;
using engine::VertexInput;

namespace {

int Id(const char* name) { return engine::Shader::PropertyToID(name); }

// Ids for both shader kinds: names with a leading underscore are material or global properties,
// the others are the compute kernels' own parameters and resources.
struct Ids {
  int baseColor = Id("_BaseColor");
  int outlineColor = Id("_OutlineColor");
  int outlineWidth = Id("_OutlineWidth");
  int lightPos = Id("_MainLightPosition");
  int lightColor = Id("_MainLightColor");
  int customLight = Id("_CustomLightDirection");
  int planeY = Id("_TwistShadowGlobalPlaneY");
  int shadowColor = Id("_TwistShadowColor");
  int shadowMatrix = Id("_TwistShadowMatrix");
  int shadowMatrixInv = Id("_TwistShadowMatrixInv");
  int topColor = Id("_TopColor");
  int bottomColor = Id("_BottomColor");
  int halfSize = Id("_HalfSize");
  int screenParams = Id("_ScreenParams");
  int reflectionMap = Id("_ReflectionMap");
  int reflectionLod = Id("_ReflectionLod");
  int reflectivity = Id("_Reflectivity");
  int ssprTexture = Id("_ScreenSpacePlanarReflectionTexture");
  int modelTexture = Id("_UIDrawModelTexture");
  int color = Id("_Color");
  int result = Id("Result");
  int resultSize = Id("ResultSize");
  int inverseViewProjection = Id("InverseViewProjection");
  int viewProjection = Id("ViewProjection");
  int reflectionData = Id("ReflectionData");
  int reflectionTex = Id("ReflectionTex");
  int depthTexture = Id("_CameraDepthTexture");
  int opaqueTexture = Id("_CameraOpaqueTexture");
};
// Built at the first use, so the name lookups don't run during static initialisation.
const Ids& GetIds() {
  static const Ids ids;
  return ids;
}

// Varyings: 0-2 world normal, 3-5 world position.
void WorldVertex(const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
  glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
  out.positionCS = ctx.viewProjection * world;
  glm::vec3 n = glm::normalize(glm::mat3(ctx.objectToWorld) * in.normal);
  out.v[0] = n.x;
  out.v[1] = n.y;
  out.v[2] = n.z;
  out.v[3] = world.x;
  out.v[4] = world.y;
  out.v[5] = world.z;
}

// Interpolating between vertices shortens a unit normal, so it is normalised again for each
// fragment.
glm::vec3 Normal(const Varyings& v) { return glm::normalize(glm::vec3(v.v[0], v.v[1], v.v[2])); }

// Direction towards the light: a position vector's w of 0 is a direction.
glm::vec3 LightDirection(const glm::vec4& light, const glm::vec3& worldPos) {
  // For a directional light the surface position doesn't matter; otherwise the vector runs from
  // the surface to the light.
  glm::vec3 l = light.w == 0.0f ? glm::vec3(light) : glm::vec3(light) - worldPos;
  // A zero vector can't be normalised without producing NaN, so straight up stands in for it.
  return glm::dot(l, l) > 0.0f ? glm::normalize(l) : glm::vec3(0, 1, 0);
}

// The fragment's place on the screen, 0-1 (fragments carry pixel coordinates).
glm::vec2 ScreenUv(const ShaderContext& ctx, const Varyings& v, const glm::vec4& screen) {
  (void)ctx;
  // The lower bound of 1 keeps a zero screen size from dividing by zero.
  return {v.positionCS.x / std::max(1.0f, screen.x), v.positionCS.y / std::max(1.0f, screen.y)};
}

// Colour writes are off and the fragment keeps its pixel by returning true, so depth is what these
// passes can leave behind. The depth state stays at the ShaderPass default. The two passes made
// from this differ in name and tag alone.
ShaderPass DepthOnlyPass(const char* name, const char* tag) {
  ShaderPass p;
  p.name = name;
  p.lightMode = tag;
  p.colorWrite = false;
  p.varyingCount = 0;
  p.vertex = WorldVertex;
  p.fragment = [](const ShaderContext&, const Varyings&, glm::vec4&) { return true; };
  return p;
}

// Builds the lit pass, the outline hull, the blob shadow and the two depth passes, then lets
// AddCharacterEffectPasses append its three. Code that addresses passes by index depends on this
// order.
std::shared_ptr<engine::Shader> Character() {
  auto s = std::make_shared<engine::Shader>("Sample/Character");
  ShaderPass lit;
  lit.name = "ForwardLit";
  lit.lightMode = "UniversalForward";
  lit.varyingCount = 6;
  lit.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    const Ids& ids = GetIds();
    glm::vec4 custom = ctx.Vector(ids.customLight);
    // A w of exactly 1 marks the custom direction as in use. It is stored with w = 0, or
    // LightDirection would take it for a position.
    u.v[0] = custom.w == 1.0f ? glm::vec4(glm::vec3(custom), 0.0f)
                              : ctx.Vector(ids.lightPos, glm::vec4(0, 1, 0, 0));
    u.v[1] = ctx.Vector(ids.lightColor, glm::vec4(1.0f));
    u.v[2] = ctx.Vector(ids.baseColor, glm::vec4(1.0f));
  };
  lit.vertex = WorldVertex;
  lit.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const ShaderUniforms& u = ctx.uniforms;
    glm::vec3 pos(v.v[3], v.v[4], v.v[5]);
    float ndl = glm::dot(Normal(v), LightDirection(u.v[0], pos));
    // Two tones with a soft step, as a toon ramp.
    float ramp = 0.55f + 0.45f * std::clamp((ndl - 0.05f) * 6.0f, 0.0f, 1.0f);
    // Capping each channel at 1.2 keeps a very bright light from washing out the two tones.
    glm::vec3 light = glm::min(glm::vec3(u.v[1]), glm::vec3(1.2f));
    out = glm::vec4(glm::vec3(u.v[2]) * light * ramp, u.v[2].a);
    return true;
  };
  s->AddPass(std::move(lit));

  ShaderPass outline;
  outline.name = "Outline";
  outline.lightMode = "SRPDefaultUnlit";
  // With front faces culled, the swollen copy shows its far side alone, which appears as a line
  // around the lit body.
  outline.cull = engine::CullMode::Front;
  outline.varyingCount = 0;
  outline.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().outlineColor, glm::vec4(0.08f, 0.06f, 0.1f, 1.0f));
    u.v[1] = glm::vec4(ctx.Float(GetIds().outlineWidth, 0.03f));
  };
  outline.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    glm::vec3 n = glm::normalize(glm::mat3(ctx.objectToWorld) * in.normal);
    glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
    // The push is in world units along the normalised normal, so the object's scale doesn't change
    // the width, but the line gets thinner on screen with distance.
    world += glm::vec4(n * ctx.uniforms.v[1].x, 0.0f);
    out.positionCS = ctx.viewProjection * world;
  };
  outline.fragment = [](const ShaderContext& ctx, const Varyings&, glm::vec4& out) {
    out = ctx.uniforms.v[0];
    return true;
  };
  s->AddPass(std::move(outline));

  // The mesh flattened onto the plane; back faces culled, so a convex mesh covers its footprint
  // once. Alpha falls off with the distance from the object's centre.
  ShaderPass blob;
  blob.name = "TwistShadow";
  blob.lightMode = "TwistShadow";
  blob.blend = engine::BlendState::Alpha();
  blob.depth = {false, engine::CompareFunction::LessEqual};
  blob.varyingCount = 2;
  blob.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().shadowColor, glm::vec4(0, 0, 0, 0.5f));
    const glm::mat4& m = ctx.objectToWorld;
    // Half the longer of the object's x and z axes, which fits a mesh one unit across: a scale of
    // 2 gives a radius of 1.
    float radius = 0.5f * std::max(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[2])));
    // Holds the centre x, the shadow height, the centre z and the radius. The 0.002 lift keeps the
    // blob from fighting the ground in the depth test, and the minimum radius protects the
    // division in the vertex program.
    u.v[1] =
        glm::vec4(m[3].x, ctx.Float(GetIds().planeY) + 0.002f, m[3].z, std::max(radius, 1e-3f));
  };
  blob.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    const glm::vec4& c = ctx.uniforms.v[1];
    glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
    // Replacing just the height drops the mesh straight down, whatever the light direction.
    world.y = c.y;
    out.positionCS = ctx.viewProjection * world;
    out.v[0] = (world.x - c.x) / c.w;
    out.v[1] = (world.z - c.z) / c.w;
  };
  blob.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    float r = std::sqrt(v.v[0] * v.v[0] + v.v[1] * v.v[1]);
    // Full strength up to r = 0.6, then a linear fade: r = 0.8 gives 0.5, and r = 1 or more gives
    // 0 and is discarded below.
    float falloff = std::clamp((1.0f - r) / 0.4f, 0.0f, 1.0f);
    out = ctx.uniforms.v[0];
    out.a *= falloff;
    return falloff > 0.0f;
  };
  s->AddPass(std::move(blob));
  s->AddPass(DepthOnlyPass("ShadowCaster", "ShadowCaster"));
  s->AddPass(DepthOnlyPass("DepthOnly", "DepthOnly"));
  // Added last, so the passes above keep their indices.
  AddCharacterEffectPasses(*s);
  return s;
}

std::shared_ptr<engine::Shader> TwistShadowPlanar() {
  auto s = std::make_shared<engine::Shader>("Sample/TwistShadowPlanar");
  ShaderPass p;
  p.name = "PlanarShadow";
  p.lightMode = "SRPDefaultUnlit";
  p.blend = engine::BlendState::Alpha();
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::LessEqual};
  // One blend per pixel even where the sheared mesh overlaps itself or another shadow.
  p.stencil.enabled = true;
  p.stencil.compareFunction = engine::CompareFunction::NotEqual;
  p.stencil.passOperation = engine::StencilOp::Replace;
  // The first fragment on a pixel finds a value other than 1, passes and writes 1; later ones fail
  // the test. A pixel that already holds 1 before the draw gets no shadow.
  p.stencilReference = 1;
  p.varyingCount = 0;
  // v[0-3] the inverse shear, v[4-6] the shear's columns 0, 2 and 3 (what a point on the plane
  // needs), v[7] the colour.
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    const Ids& ids = GetIds();
    glm::mat4 m = ctx.Matrix(ids.shadowMatrix), inv = ctx.Matrix(ids.shadowMatrixInv);
    for (int c = 0; c < 4; ++c) u.v[c] = inv[c];
    // Column 1 isn't carried over because it would multiply the y that the vertex program flattens
    // to zero.
    u.v[4] = m[0];
    u.v[5] = m[2];
    u.v[6] = m[3];
    u.v[7] = ctx.Vector(ids.shadowColor, glm::vec4(0, 0, 0, 0.5f));
  };
  p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    const ShaderUniforms& u = ctx.uniforms;
    const float planeY = ctx.Float(GetIds().planeY);
    glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
    // Into the shear's frame above the plane, flattened there (y = 0) and back: the point slides
    // along the light direction onto the plane.
    glm::vec4 sheared =
        glm::mat4(u.v[0], u.v[1], u.v[2], u.v[3]) * (world - glm::vec4(0, planeY, 0, 0));
    // Leaving out sheared.y does the flattening. With identity matrices and a plane at 1, the
    // point (1, 3, 2) becomes (1, 2, 2), then (1, 0, 2), and ends at (1, 1.003, 2).
    glm::vec4 onPlane = u.v[4] * sheared.x + u.v[5] * sheared.z + u.v[6] * sheared.w;
    // Puts the plane height back, with a small lift so that the shadow passes the depth test
    // against the ground.
    onPlane.y += planeY + 0.003f;
    out.positionCS = ctx.viewProjection * glm::vec4(glm::vec3(onPlane), 1.0f);
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings&, glm::vec4& out) {
    out = ctx.uniforms.v[7];
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> PortraitBackground() {
  auto s = std::make_shared<engine::Shader>("Sample/PortraitBackground");
  ShaderPass p;
  p.name = "Background";
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::Always};
  p.blend = engine::BlendState::Alpha();
  p.varyingCount = 1;
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    const Ids& ids = GetIds();
    u.v[0] = ctx.Vector(ids.topColor, glm::vec4(0.35f, 0.45f, 0.7f, 1.0f));
    u.v[1] = ctx.Vector(ids.bottomColor, glm::vec4(0.12f, 0.14f, 0.25f, 1.0f));
    // Where a point on the portrait camera's axis lands (the projection's third column) and the
    // panel's half size in normalised device units.
    const glm::mat4& proj = ctx.projection;
    // A point on the axis has clip x = proj[2][0] * z and w = -z in a perspective projection,
    // hence the minus sign. If proj[2][0] is -0.5, the panel is centred at x = 0.5 and, with the
    // default half width, spans 0.25 to 0.75.
    u.v[2] = glm::vec4(-proj[2][0], -proj[2][1], 0.0f, 0.0f);
    u.v[3] = ctx.Vector(ids.halfSize, glm::vec4(0.25f, 0.4f, 0.0f, 0.0f));
  };
  p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    static constexpr float kCorner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const ShaderUniforms& u = ctx.uniforms;
    // The mask keeps the table index within 0-3 for any vertex id.
    const float* c = kCorner[in.vertexId & 3];
    out.positionCS = glm::vec4(u.v[2].x + c[0] * u.v[3].x, u.v[2].y + c[1] * u.v[3].y, 0.0f, 1.0f);
    // Runs from 0 at the bottom corners to 1 at the top ones and drives the gradient between the
    // two colours.
    out.v[0] = c[1] * 0.5f + 0.5f;
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    out = glm::mix(ctx.uniforms.v[1], ctx.uniforms.v[0], v.v[0]);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

// A lit surface whose colour is mixed with a screen-space reflection texture.
ShaderPass ReflectiveSurfacePass(int textureId, bool transparent) {
  ShaderPass p;
  p.name = "ReflectiveSurface";
  p.lightMode = "UniversalForward";
  p.varyingCount = 6;
  if (transparent) p.blend = engine::BlendState::Alpha();
  // The texture id is captured by value because the pass outlives this call; this lets one
  // function serve both reflective shaders.
  p.prepare = [textureId](const ShaderContext& ctx, ShaderUniforms& u) {
    const Ids& ids = GetIds();
    u.v[0] = ctx.Vector(ids.lightPos, glm::vec4(0, 1, 0, 0));
    u.v[1] = ctx.Vector(ids.lightColor, glm::vec4(1.0f));
    u.v[2] = ctx.Vector(ids.baseColor, glm::vec4(0.2f, 0.25f, 0.3f, 1.0f));
    u.v[3] = ctx.Vector(ids.screenParams, glm::vec4(1.0f));
    u.v[4] = glm::vec4(ctx.Float(ids.reflectivity, 0.7f), ctx.Float(ids.reflectionLod, 0.0f), 0, 0);
    u.t[0] = ctx.Tex(textureId);
  };
  p.vertex = WorldVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const ShaderUniforms& u = ctx.uniforms;
    glm::vec3 pos(v.v[3], v.v[4], v.v[5]);
    float diffuse = std::max(0.0f, glm::dot(Normal(v), LightDirection(u.v[0], pos)));
    // A quarter of the base colour remains as ambient light on surfaces turned away from the
    // light.
    glm::vec3 base = glm::vec3(u.v[2]) * (glm::vec3(u.v[1]) * diffuse + glm::vec3(0.25f));
    glm::vec4 reflection(0.0f);
    // Without a texture the reflection stays zero, its alpha makes k zero, and the plain lit
    // colour is shown.
    if (engine::Texture* t = u.t[0])
      reflection = t->SampleLevel(ScreenUv(ctx, v, u.v[3]), u.v[4].y);
    // Alpha says how far the reflection can be trusted: the reflection kernel writes 1 where it
    // found a source and 0 in holes. At the default reflectivity a found source covers 70% of the
    // base colour.
    float k = u.v[4].x * std::clamp(reflection.a, 0.0f, 1.0f);
    out = glm::vec4(glm::mix(base, glm::vec3(reflection), k), u.v[2].a);
    return true;
  };
  return p;
}

std::shared_ptr<engine::Shader> PlanarReflectionSurface() {
  auto s = std::make_shared<engine::Shader>("Sample/PlanarReflectionSurface");
  s->AddPass(ReflectiveSurfacePass(GetIds().reflectionMap, false));
  return s;
}

std::shared_ptr<engine::Shader> SSPRSurface() {
  auto s =
      std::make_shared<engine::Shader>("Sample/SSPRSurface", engine::RenderQueue::kTransparent);
  // The transparent queue places this surface after the opaque objects, whose colour texture is
  // the source of the reflection kernel.
  s->AddPass(ReflectiveSurfacePass(GetIds().ssprTexture, true));
  return s;
}

std::shared_ptr<engine::Shader> UIModelImage() {
  auto s =
      std::make_shared<engine::Shader>("Sample/UIModelImage", engine::RenderQueue::kTransparent);
  ShaderPass p;
  p.name = "ModelImage";
  p.lightMode = "SRPDefaultUnlit";
  p.blend = engine::BlendState::Alpha();
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::LessEqual};
  p.varyingCount = 2;
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().color, glm::vec4(1.0f));
    u.t[0] = ctx.Tex(GetIds().modelTexture);
  };
  p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    out.positionCS = ctx.viewProjection * ctx.objectToWorld * glm::vec4(in.position, 1.0f);
    out.v[0] = in.uv.x;
    out.v[1] = in.uv.y;
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    engine::Texture* t = ctx.uniforms.t[0];
    // With no model texture the product is zero, so the alpha test below discards the fragment.
    out = ctx.uniforms.v[0] * (t ? t->Sample({v.v[0], v.v[1]}) : glm::vec4(0.0f));
    return out.a > 0.0f;
  };
  s->AddPass(std::move(p));
  return s;
}

// Screen-space planar reflection kernels, one thread per half-resolution pixel.
constexpr std::uint32_t kNoSource = 0xFFFFFFFFu;
// Serves both as the group size declared to the kernels and as the loop bound in ForEachPixel, so
// the two can't drift apart.
constexpr unsigned kGroupSide = 32;
constexpr float kOnPlane = 0.02f;

// Runs f for the pixels of one 32 x 32 thread group. Groups may stick out past the image: at a
// width of 40, group 1 spans x = 32 to 63 but f sees 32 to 39. A missing or short ResultSize means
// no pixels at all.
template <class F>
void ForEachPixel(const engine::ComputeContext& ctx, const glm::uvec3& group, F&& f) {
  const std::vector<int>* size = ctx.Ints(GetIds().resultSize);
  if (!size || size->size() < 2) return;
  const int w = (*size)[0], h = (*size)[1];
  for (unsigned ty = 0; ty < kGroupSide; ++ty)
    for (unsigned tx = 0; tx < kGroupSide; ++tx) {
      const int x = static_cast<int>(group.x * kGroupSide + tx);
      const int y = static_cast<int>(group.y * kGroupSide + ty);
      if (x < w && y < h) f(x, y, w, h);
    }
}

// Must run before MainKernel, which can only lower the stored values. The marker is the largest
// 32-bit number, so a real source key replaces it.
void ClearKernel(const engine::ComputeContext& ctx, const glm::uvec3& group) {
  engine::ComputeBuffer* result = ctx.Buffer(GetIds().result);
  ForEachPixel(ctx, group, [&](int x, int y, int w, int) {
    size_t i = static_cast<size_t>(y) * w + x;
    if (i < result->WordCount()) result->SetWord(i, kNoSource);
  });
}

// Scatters: a pixel's world position is rebuilt from depth, mirrored in the plane and projected
// again, and the pixel's own coordinates are stored at the place where its reflection appears.
void MainKernel(const engine::ComputeContext& ctx, const glm::uvec3& group) {
  const Ids& ids = GetIds();
  engine::ComputeBuffer* result = ctx.Buffer(ids.result);
  const auto* depth = dynamic_cast<engine::RenderTexture*>(ctx.GlobalTexture(ids.depthTexture));
  const std::vector<glm::vec4>* data = ctx.VectorArray(ids.reflectionData);
  // With an input missing the kernel leaves the cleared buffer as it is, and the next kernel turns
  // that into an empty reflection.
  if (!depth || !depth->HasDepth() || !data || data->size() < 2) return;
  const glm::vec4 plane = (*data)[0];
  // The normal is in xyz and the offset in w. The distance and mirror formulas below need a unit
  // normal; only a zero one is rejected here.
  const glm::vec3 n(plane);
  if (glm::dot(n, n) == 0.0f) return;
  const glm::mat4 invVP = ctx.Matrix(ids.inverseViewProjection);
  const glm::mat4 vp = ctx.Matrix(ids.viewProjection);
  // Tells which clip depth range the matrices use: 0 to 1 takes the stored depth as is, otherwise
  // it is stretched to -1 to 1, so 0.25 becomes -0.5.
  const bool zeroToOne = ctx.caps.uvStartsAtTop || ctx.caps.reversedZ;
  const float background = ctx.caps.reversedZ ? 0.0f : 1.0f;
  ForEachPixel(ctx, group, [&](int x, int y, int w, int h) {
    glm::vec2 uv((x + 0.5f) / w, (y + 0.5f) / h);
    int dx = std::min(depth->Width() - 1, static_cast<int>(uv.x * depth->Width()));
    int dy = std::min(depth->Height() - 1, static_cast<int>(uv.y * depth->Height()));
    float d = depth->GetDepth(dx, dy);
    if (!(d != background)) return;  // sky, or a discarded (NaN) depth
    glm::vec4 ndc(uv * 2.0f - 1.0f, zeroToOne ? d : d * 2.0f - 1.0f, 1.0f);
    glm::vec4 world = invVP * ndc;
    if (world.w == 0.0f) return;
    glm::vec3 p = glm::vec3(world) / world.w;
    // Points on the plane come back from the depth with a little noise: only those clearly
    // above it are mirrored, or the plane would reflect itself.
    float distance = glm::dot(n, p) + plane.w;
    // Written as a negated comparison so that a NaN distance is dropped too.
    if (!(distance > kOnPlane)) return;
    // Moving back by twice the distance mirrors the point: for the plane y = 0, (1, 2, 3) has
    // distance 2 and lands at (1, -2, 3).
    glm::vec4 clip = vp * glm::vec4(p - 2.0f * distance * n, 1.0f);
    // A mirrored point behind the camera would project to a false position after the division by
    // w.
    if (!(clip.w > 0.0f)) return;
    glm::vec2 ruv = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
    // The upper bound is strict because a coordinate of 1 would index one past the last column or
    // row.
    if (!(ruv.x >= 0.0f && ruv.x < 1.0f && ruv.y >= 0.0f && ruv.y < 1.0f)) return;
    int rx = static_cast<int>(ruv.x * w), ry = static_cast<int>(ruv.y * h);
    // The lowest source row wins: the point nearest the plane hides those behind it.
    std::uint32_t key = (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
    // The key has the row in its upper 16 bits and the column in its lower ones: x = 5, y = 3
    // gives 3 * 65536 + 5 = 196613. Comparing keys thus compares rows first, and image sides must
    // stay below 65536.
    size_t i = static_cast<size_t>(ry) * w + rx;
    // Several sources can land on one pixel; taking the minimum gives the same winner whatever
    // order the threads run in.
    if (i < result->WordCount()) result->InterlockedMin(i, key);
  });
}

// Gathers: looks up the source stored for a pixel and copies that place of the opaque colour
// texture into the target. It needs the finished output of MainKernel for the whole image, since
// it also reads rows that belong to neighbouring groups.
void ReflectionKernel(const engine::ComputeContext& ctx, const glm::uvec3& group) {
  const Ids& ids = GetIds();
  engine::ComputeBuffer* result = ctx.Buffer(ids.result);
  engine::RenderTexture* target = ctx.RWTexture(ids.reflectionTex);
  engine::Texture* color = ctx.GlobalTexture(ids.opaqueTexture);
  ForEachPixel(ctx, group, [&](int x, int y, int w, int h) {
    if (x >= target->Width() || y >= target->Height()) return;
    auto word = [&](int px, int py) {
      // Positions outside the image count as empty, so the neighbour lookups need no special case
      // at the top and bottom rows.
      if (px < 0 || py < 0 || px >= w || py >= h) return kNoSource;
      size_t i = static_cast<size_t>(py) * w + px;
      return i < result->WordCount() ? result->Word(i) : kNoSource;
    };
    // A hole between two mirrored rows takes its neighbour's source.
    std::uint32_t v = word(x, y);
    // The row at y + 1 is tried before y - 1. Only gaps with a filled row next to them close;
    // wider ones stay empty.
    if (v == kNoSource) v = word(x, y + 1);
    if (v == kNoSource) v = word(x, y - 1);
    if (v == kNoSource || !color) {
      // Holes are written too, or the target would keep an earlier colour there; alpha 0 makes the
      // surface shader fall back to its base colour.
      target->SetColor(x, y, glm::vec4(0.0f));
      return;
    }
    // Unpacks the key and aims at the pixel's centre: 196613 gives back x = 5 and y = 3, sampled
    // at 5.5 / w and 3.5 / h.
    glm::vec2 uv(((v & 0xFFFFu) + 0.5f) / w, ((v >> 16) + 0.5f) / h);
    target->SetColor(x, y, glm::vec4(glm::vec3(color->Sample(uv)), 1.0f));
  });
}

std::shared_ptr<engine::ComputeShader> ScreenSpacePlanarReflection() {
  auto cs = std::make_shared<engine::ComputeShader>("Sample/ScreenSpacePlanarReflection");
  const glm::uvec3 group(kGroupSide, kGroupSide, 1);
  // Dispatch in the order added here. Skipping the clear would let small keys from an earlier run
  // win over the current ones.
  cs->AddKernel({"CSClear", group, {"Result"}, {}, ClearKernel});
  cs->AddKernel({"CSMain", group, {"Result"}, {}, MainKernel});
  cs->AddKernel({"CSReflectionPass", group, {"Result"}, {"ReflectionTex"}, ReflectionKernel});
  return cs;
}

}  // namespace

// The character's mask and rim passes are added while it is built here, so this doesn't depend on
// RegisterEffectShaders having run. The compute shader goes into a library of its own.
void RegisterFeatureShaders() {
  engine::ShaderLibrary& lib = engine::ShaderLibrary::Global();
  lib.Register(Character());
  lib.Register(TwistShadowPlanar());
  lib.Register(PortraitBackground());
  lib.Register(PlanarReflectionSurface());
  lib.Register(SSPRSurface());
  lib.Register(UIModelImage());
  engine::ComputeShaderLibrary::Global().Register(ScreenSpacePlanarReflection());
}

}  // namespace samples
