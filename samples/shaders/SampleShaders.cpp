/*
 * Builds small shader programs out of C++ lambdas and puts them in the global shader library. Each
 * builder makes one shader with one pass, whose prepare step resolves material and global
 * properties into numbered uniform slots that the vertex and fragment steps then read by the same
 * numbers. The scene passes share one vertex function and the copy passes another, so the order of
 * the varyings is a contract between these functions and the fragment code. Property ids come from
 * one shared table that is filled on first use.
 */
#include "samples/shaders/SampleShaders.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/RenderMath.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "samples/shaders/BlurShaders.h"
#include "samples/shaders/EffectShaders.h"

namespace samples {

using engine::ShaderContext;
using engine::ShaderPass;
using engine::Varyings;
using engine::VertexInput;

namespace {

// Varyings: 0-1 uv, 2-4 world normal, 5-7 world position, 8-11 vertex colour.
void StandardVertex(const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
  glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
  out.positionCS = ctx.viewProjection * world;
  // The 3x3 part drops the translation, so moving an object leaves its normals unchanged.
  glm::vec3 n = glm::normalize(glm::mat3(ctx.objectToWorld) * in.normal);
  // Passes that need little read only the front of this list and set varyingCount to match: 2 for
  // uv, 5 to include the normal, 8 to include the world position. Reordering the values means
  // changing those counts and the fragment indices together.
  out.v = {in.uv.x, in.uv.y, n.x,        n.y,        n.z,        world.x,
           world.y, world.z, in.color.r, in.color.g, in.color.b, in.color.a};
}

// Full-screen draws (blits, skybox): positions are already in clip space.
void ClipVertex(const ShaderContext&, const VertexInput& in, Varyings& out) {
  out.positionCS = glm::vec4(in.position.x, in.position.y, 0.0f, 1.0f);
  // Zeroes the slots that are not written below, so no stale values are left in them.
  out.v = {};
  out.v[0] = in.uv.x;
  out.v[1] = in.uv.y;
}

glm::vec2 Uv(const Varyings& v) { return {v.v[0], v.v[1]}; }

// White is neutral in a multiplication, so a material without a texture shows its plain colour.
glm::vec4 SampleOrWhite(const engine::Texture* t, glm::vec2 uv) {
  return t ? t->Sample(uv) : glm::vec4(1.0f);
}

struct Ids {
  int baseColor = engine::Shader::PropertyToID("_BaseColor");
  int baseMap = engine::Shader::PropertyToID("_BaseMap");
  int color = engine::Shader::PropertyToID("_Color");
  int mainTex = engine::Shader::PropertyToID("_MainTex");
  int lightPos = engine::Shader::PropertyToID("_MainLightPosition");
  int lightColor = engine::Shader::PropertyToID("_MainLightColor");
  int darkPow = engine::Shader::PropertyToID("_GlobalDarkPow");
  int skyTop = engine::Shader::PropertyToID("_SkyTop");
  int skyHorizon = engine::Shader::PropertyToID("_SkyHorizon");
};
const Ids& GetIds() {
  // A function-local static is initialised once, on the first call, even when several threads
  // arrive together; later calls skip the name lookups.
  static const Ids ids;
  return ids;
}

std::shared_ptr<engine::Shader> Unlit() {
  auto s = std::make_shared<engine::Shader>("Universal Render Pipeline/Unlit");
  ShaderPass p;
  p.name = "Unlit";
  p.varyingCount = 2;
  p.lightMode = "SRPDefaultUnlit";
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().baseColor, glm::vec4(1.0f));
    u.t[0] = ctx.Tex(GetIds().baseMap);
  };
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    out = ctx.uniforms.v[0] * SampleOrWhite(ctx.uniforms.t[0], Uv(v));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> Lit() {
  auto s = std::make_shared<engine::Shader>("Universal Render Pipeline/Lit");
  ShaderPass p;
  p.name = "ForwardLit";
  p.varyingCount = 8;
  p.lightMode = "UniversalForward";
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    const Ids& ids = GetIds();
    u.v[0] = ctx.Vector(ids.lightPos, glm::vec4(0, 1, 0, 0));
    u.v[1] = ctx.Vector(ids.lightColor, glm::vec4(1.0f));
    u.v[2] = ctx.Vector(ids.baseColor, glm::vec4(1.0f));
    // The scalar is spread over all four components, but the fragment reads only x. The default of
    // 1 leaves the lit colour unchanged.
    u.v[3] = glm::vec4(ctx.Float(ids.darkPow, 1.0f));
    u.t[0] = ctx.Tex(ids.baseMap);
  };
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const engine::ShaderUniforms& u = ctx.uniforms;
    glm::vec3 n = glm::normalize(glm::vec3(v.v[2], v.v[3], v.v[4]));
    glm::vec3 worldPos(v.v[5], v.v[6], v.v[7]);
    // A w of 0 marks a directional light, whose xyz is already the direction towards it. Any other
    // w makes xyz a position, and the direction then differs per pixel.
    glm::vec3 l = u.v[0].w == 0.0f ? glm::vec3(u.v[0]) : glm::vec3(u.v[0]) - worldPos;
    // Normalising a zero vector would give NaN. Left at zero, it makes the diffuse term 0 and only
    // the ambient part remains.
    if (glm::dot(l, l) > 0.0f) l = glm::normalize(l);
    float diffuse = std::max(0.0f, glm::dot(n, l));
    glm::vec4 base = u.v[2] * SampleOrWhite(u.t[0], Uv(v));
    // The ambient 0.25 is added before the base colour is applied: under a white light, a surface
    // facing away keeps 0.25 of its colour and one facing the light gets 1.25, which is not
    // clamped here.
    glm::vec3 rgb = glm::vec3(base) * (glm::vec3(u.v[1]) * diffuse + glm::vec3(0.25f));
    rgb *= u.v[3].x;
    out = glm::vec4(rgb, base.a);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> ForwardOnly() {
  auto s = std::make_shared<engine::Shader>("Sample/ForwardOnly");
  ShaderPass p;
  p.name = "ForwardOnly";
  p.varyingCount = 5;
  p.lightMode = "UniversalForwardOnly";
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().lightPos, glm::vec4(0, 1, 0, 0));
    u.v[1] = ctx.Vector(GetIds().baseColor, glm::vec4(1.0f));
  };
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    glm::vec3 n = glm::normalize(glm::vec3(v.v[2], v.v[3], v.v[4]));
    // Maps the cosine from -1..1 to 0..1, and the square below deepens the falloff. With a unit
    // light vector, a surface facing the light gets 1, one side-on gets 0.5 squared, or 0.25, and
    // one facing away gets 0.
    float wrap = glm::dot(n, glm::vec3(ctx.uniforms.v[0])) * 0.5f + 0.5f;
    const glm::vec4& base = ctx.uniforms.v[1];
    out = glm::vec4(glm::vec3(base) * (wrap * wrap), base.a);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> UiDefault() {
  auto s = std::make_shared<engine::Shader>("UI/Default", engine::RenderQueue::kTransparent);
  ShaderPass p;
  p.name = "Default";
  p.lightMode = "SRPDefaultUnlit";
  p.blend = engine::BlendState::Alpha();
  p.cull = engine::CullMode::Off;
  // Tests against scene depth but writes none, so overlapping quads blend in the order they are
  // drawn.
  p.depth = {false, engine::CompareFunction::LessEqual};
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().color, glm::vec4(1.0f));
    u.t[0] = ctx.Tex(GetIds().mainTex);
  };
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    // Reads up to index 11, the end of the standard layout, so this pass needs every varying; it
    // sets no smaller varyingCount.
    glm::vec4 vertexColor(v.v[8], v.v[9], v.v[10], v.v[11]);
    out = ctx.uniforms.v[0] * vertexColor * SampleOrWhite(ctx.uniforms.t[0], Uv(v));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> SolidColor() {
  auto s = std::make_shared<engine::Shader>("Hidden/SolidColor");
  ShaderPass p;
  p.name = "Solid";
  p.varyingCount = 0;
  p.lightMode = "SRPDefaultUnlit";
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    // Opaque red is the fallback when no colour has been set.
    u.v[0] = ctx.Vector(GetIds().color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
  };
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings&, glm::vec4& out) {
    out = ctx.uniforms.v[0];
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

// Builds the same pass under whichever name is given, so both registered copy shaders behave
// alike. The pass gets no light mode tag.
std::shared_ptr<engine::Shader> Copy(const char* name) {
  auto s = std::make_shared<engine::Shader>(name);
  ShaderPass p;
  p.name = "Copy";
  p.varyingCount = 2;
  p.cull = engine::CullMode::Off;
  // With the depth test always passing and no write, the copy covers its whole target whatever
  // depth is bound, and leaves that depth intact.
  p.depth = {false, engine::CompareFunction::Always};
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    u.t[0] = ctx.Tex(GetIds().mainTex);
  };
  p.vertex = ClipVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    engine::Texture* t = ctx.uniforms.t[0];
    // A missing source gives transparent black here, unlike the white used by the material
    // shaders.
    out = t ? t->Sample(Uv(v)) : glm::vec4(0.0f);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> Skybox() {
  auto s = std::make_shared<engine::Shader>("Skybox/Gradient", engine::RenderQueue::kBackground);
  ShaderPass p;
  p.name = "Skybox";
  p.varyingCount = 4;
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::LessEqual};
  // The view direction of each corner, from the inverse view-projection, gives the elevation
  // (0 at the horizon, 1 straight up) that the gradient follows.
  p.prepare = [](const ShaderContext& ctx, engine::ShaderUniforms& u) {
    u.v[0] = ctx.Vector(GetIds().skyTop, glm::vec4(0.25f, 0.45f, 0.8f, 1.0f));
    u.v[1] = ctx.Vector(GetIds().skyHorizon, glm::vec4(0.8f, 0.85f, 0.9f, 1.0f));
    glm::mat4 inv = engine::RenderMath::Inverse(ctx.viewProjection);
    // Slots 2 to 5 hold the matrix by column, and the vertex step rebuilds it in the same order.
    // Slot 6 is the camera position.
    for (int c = 0; c < 4; ++c) u.v[2 + c] = inv[c];
    u.v[6] = glm::vec4(ctx.cameraPosition, 0.0f);
  };
  p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    // Just inside the far plane, so cleared pixels pass and drawn ones do not.
    out.positionCS = glm::vec4(in.position.x, in.position.y, 0.99999f, 1.0f);
    // The far-plane point in homogeneous form is linear across the screen: interpolated as is,
    // divided per pixel.
    const auto& u = ctx.uniforms;
    glm::vec4 far = glm::mat4(u.v[2], u.v[3], u.v[4], u.v[5]) *
                    glm::vec4(in.position.x, in.position.y, 1.0f, 1.0f);
    out.v = {far.x, far.y, far.z, far.w};
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const auto& u = ctx.uniforms;
    // Guards the perspective divide against a w of exactly 0.
    float w = v.v[3] != 0.0f ? v.v[3] : 1.0f;
    glm::vec3 dir = glm::vec3(v.v[0], v.v[1], v.v[2]) / w - glm::vec3(u.v[6]);
    // The y of the unit view direction is the sine of the elevation. A zero-length direction
    // counts as the horizon.
    float up = glm::dot(dir, dir) > 0.0f ? glm::normalize(dir).y : 0.0f;
    // The square root makes the sky colour take over quickly above the horizon: an up of 0.25
    // already gives an even mix. Directions below the horizon clamp to 0 and show the plain
    // horizon colour.
    out = glm::mix(u.v[1], u.v[0], std::sqrt(std::clamp(up, 0.0f, 1.0f)));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

}  // namespace

void RegisterSampleShaders() {
  engine::ShaderLibrary& lib = engine::ShaderLibrary::Global();
  lib.Register(Unlit());
  lib.Register(Lit());
  lib.Register(ForwardOnly());
  lib.Register(UiDefault());
  lib.Register(SolidColor());
  lib.Register(Copy("Hidden/Universal Render Pipeline/Blit"));
  lib.Register(Copy("Hidden/PostProcess/Resolve"));
  lib.Register(Skybox());
  // The blur and effect shaders are registered by their own functions, so this one call covers
  // them too.
  RegisterBlurShaders();
  RegisterEffectShaders();
}

}  // namespace samples
