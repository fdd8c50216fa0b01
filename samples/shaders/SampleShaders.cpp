#include "samples/shaders/SampleShaders.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <memory>

#include "engine/render/Shader.h"

namespace samples {

using engine::ShaderContext;
using engine::ShaderPass;
using engine::Varyings;
using engine::VertexInput;

namespace {

// Varyings: 0-2 world normal, 3-5 world position, 6-7 uv, 8-11 vertex colour.
void StandardVertex(const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
  glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
  out.positionCS = ctx.viewProjection * world;
  glm::vec3 n = glm::normalize(glm::mat3(ctx.objectToWorld) * in.normal);
  out.v = {n.x,     n.y,     n.z,        world.x,    world.y,    world.z,
           in.uv.x, in.uv.y, in.color.r, in.color.g, in.color.b, in.color.a};
}

// Full-screen draws (blits, skybox): positions are already in clip space.
void ClipVertex(const ShaderContext&, const VertexInput& in, Varyings& out) {
  out.positionCS = glm::vec4(in.position.x, in.position.y, 0.0f, 1.0f);
  out.v = {};
  out.v[6] = in.uv.x;
  out.v[7] = in.uv.y;
}

glm::vec2 Uv(const Varyings& v) { return {v.v[6], v.v[7]}; }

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
  static const Ids ids;
  return ids;
}

std::shared_ptr<engine::Shader> Unlit() {
  auto s = std::make_shared<engine::Shader>("Universal Render Pipeline/Unlit");
  ShaderPass p;
  p.name = "Unlit";
  p.lightMode = "SRPDefaultUnlit";
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const Ids& ids = GetIds();
    out = ctx.Vector(ids.baseColor, glm::vec4(1.0f)) * ctx.Sample(ids.baseMap, Uv(v));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> Lit() {
  auto s = std::make_shared<engine::Shader>("Universal Render Pipeline/Lit");
  ShaderPass p;
  p.name = "ForwardLit";
  p.lightMode = "UniversalForward";
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const Ids& ids = GetIds();
    glm::vec3 n = glm::normalize(glm::vec3(v.v[0], v.v[1], v.v[2]));
    glm::vec4 lp = ctx.Vector(ids.lightPos, glm::vec4(0, 1, 0, 0));
    glm::vec3 worldPos(v.v[3], v.v[4], v.v[5]);
    glm::vec3 l = lp.w == 0.0f ? glm::vec3(lp) : glm::vec3(lp) - worldPos;
    if (glm::dot(l, l) > 0.0f) l = glm::normalize(l);
    glm::vec3 lightColor(ctx.Vector(ids.lightColor, glm::vec4(1.0f)));
    float diffuse = std::max(0.0f, glm::dot(n, l));
    glm::vec4 base = ctx.Vector(ids.baseColor, glm::vec4(1.0f)) * ctx.Sample(ids.baseMap, Uv(v));
    glm::vec3 rgb = glm::vec3(base) * (lightColor * diffuse + glm::vec3(0.25f));
    rgb *= ctx.Float(ids.darkPow, 1.0f);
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
  p.lightMode = "UniversalForwardOnly";
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const Ids& ids = GetIds();
    glm::vec3 n = glm::normalize(glm::vec3(v.v[0], v.v[1], v.v[2]));
    glm::vec3 l(ctx.Vector(ids.lightPos, glm::vec4(0, 1, 0, 0)));
    float wrap = glm::dot(n, l) * 0.5f + 0.5f;
    glm::vec4 base = ctx.Vector(ids.baseColor, glm::vec4(1.0f));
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
  p.depth = {false, engine::CompareFunction::LessEqual};
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const Ids& ids = GetIds();
    glm::vec4 vertexColor(v.v[8], v.v[9], v.v[10], v.v[11]);
    out = ctx.Vector(ids.color, glm::vec4(1.0f)) * vertexColor * ctx.Sample(ids.mainTex, Uv(v));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> SolidColor() {
  auto s = std::make_shared<engine::Shader>("Hidden/SolidColor");
  ShaderPass p;
  p.name = "Solid";
  p.lightMode = "SRPDefaultUnlit";
  p.vertex = StandardVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings&, glm::vec4& out) {
    out = ctx.Vector(GetIds().color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> Copy(const char* name) {
  auto s = std::make_shared<engine::Shader>(name);
  ShaderPass p;
  p.name = "Copy";
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::Always};
  p.vertex = ClipVertex;
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    out = ctx.Sample(GetIds().mainTex, Uv(v), glm::vec4(0.0f));
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> Skybox() {
  auto s = std::make_shared<engine::Shader>("Skybox/Gradient", engine::RenderQueue::kBackground);
  ShaderPass p;
  p.name = "Skybox";
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::LessEqual};
  p.vertex = [](const ShaderContext&, const VertexInput& in, Varyings& out) {
    // Just inside the far plane, so cleared pixels pass and drawn ones do not.
    out.positionCS = glm::vec4(in.position.x, in.position.y, 0.99999f, 1.0f);
    out.v = {};
    out.v[7] = in.uv.y;
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const Ids& ids = GetIds();
    glm::vec4 top = ctx.Vector(ids.skyTop, glm::vec4(0.25f, 0.45f, 0.8f, 1.0f));
    glm::vec4 horizon = ctx.Vector(ids.skyHorizon, glm::vec4(0.8f, 0.85f, 0.9f, 1.0f));
    out = glm::mix(horizon, top, std::clamp(v.v[7], 0.0f, 1.0f));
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
}

}  // namespace samples
