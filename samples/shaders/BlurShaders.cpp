/*
 * Builds a two-pass blur shader and a plain texture copy, and registers both in the global shader
 * library. The three passes share one state helper and one vertex program, which hands the uv to
 * the fragments. A pass's prepare step moves material properties into uniform slots and its
 * fragment reads those slots, so the two must agree on the layout.
 */
#include "samples/shaders/BlurShaders.h"

#include <memory>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace samples {

using engine::ShaderContext;
using engine::ShaderPass;
using engine::ShaderUniforms;
using engine::Varyings;
using engine::VertexInput;

namespace {

struct BlurIds {
  int mainTex = engine::Shader::PropertyToID("_MainTex");
  int texelSize = engine::Shader::PropertyToID("_MainTex_TexelSize");
  int offset = engine::Shader::PropertyToID("_Offset");
};
// The table is built at the first call, not at program start, and C++ guarantees that concurrent
// first calls build it once.
const BlurIds& Ids() {
  static const BlurIds ids;
  return ids;
}

// Full-screen draws: positions are already in clip space; varyings 0-1 are the uv.
void FullscreenVertex(const ShaderContext&, const VertexInput& in, Varyings& out) {
  out.positionCS = glm::vec4(in.position.x, in.position.y, 0.0f, 1.0f);
  out.v = {};
  out.v[0] = in.uv.x;
  out.v[1] = in.uv.y;
}

ShaderPass FullscreenPass(const char* name) {
  ShaderPass p;
  p.name = name;
  p.varyingCount = 2;
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::Always};
  p.vertex = FullscreenVertex;
  return p;
}

// u.t[0] the source; u.v[0].xy the sample step in uv: the source's texel size scaled by 0.5 +
// _Offset, so a larger offset samples farther out.
void PrepareBlur(const ShaderContext& ctx, ShaderUniforms& u) {
  u.t[0] = ctx.Tex(Ids().mainTex);
  // Without a texel size the step is zero: the taps fall on one point and, as the weights add up
  // to 1, the source comes through unblurred.
  glm::vec4 texel = ctx.Vector(Ids().texelSize, glm::vec4(0.0f));
  float offset = ctx.Float(Ids().offset, 0.2f);
  // With the default offset the step is 0.7 texels; an offset of 1.5 makes it 2 texels.
  u.v[0] = glm::vec4(texel.x, texel.y, 0.0f, 0.0f) * (0.5f + offset);
}

std::shared_ptr<engine::Shader> DualKawaseBlur() {
  auto s = std::make_shared<engine::Shader>("Hidden/PostProcessEX/DualKawaseBlur");
  ShaderPass down = FullscreenPass("DualKawaseDown");
  down.prepare = PrepareBlur;
  down.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const engine::Texture* t = ctx.uniforms.t[0];
    if (!t) return false;
    glm::vec2 uv(v.v[0], v.v[1]);
    glm::vec2 d(ctx.uniforms.v[0]);
    // The centre weighs 4 and the four diagonal taps 1 each, 8 in all, so the factor 0.125 keeps a
    // flat colour unchanged.
    out = t->Sample(uv) * 4.0f + t->Sample(uv - d) + t->Sample(uv + d) +
          t->Sample(uv + glm::vec2(d.x, -d.y)) + t->Sample(uv - glm::vec2(d.x, -d.y));
    out *= 0.125f;
    return true;
  };
  s->AddPass(std::move(down));
  ShaderPass up = FullscreenPass("DualKawaseUp");
  up.prepare = PrepareBlur;
  up.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const engine::Texture* t = ctx.uniforms.t[0];
    if (!t) return false;
    glm::vec2 uv(v.v[0], v.v[1]);
    glm::vec2 d(ctx.uniforms.v[0]);
    // Four taps on the axes at twice the step weigh 1 and four diagonal ones at one step weigh 2:
    // 4 + 8 = 12, hence the 1/12 below.
    out =
        t->Sample(uv + glm::vec2(-2.0f * d.x, 0.0f)) + t->Sample(uv + glm::vec2(2.0f * d.x, 0.0f)) +
        t->Sample(uv + glm::vec2(0.0f, -2.0f * d.y)) + t->Sample(uv + glm::vec2(0.0f, 2.0f * d.y)) +
        (t->Sample(uv + glm::vec2(-d.x, d.y)) + t->Sample(uv + glm::vec2(d.x, d.y)) +
         t->Sample(uv + glm::vec2(d.x, -d.y)) + t->Sample(uv + glm::vec2(-d.x, -d.y))) *
            2.0f;
    out *= 1.0f / 12.0f;
    return true;
  };
  s->AddPass(std::move(up));
  return s;
}

std::shared_ptr<engine::Shader> FullscreenTexture() {
  auto s = std::make_shared<engine::Shader>("Hidden/PostProcessEX/FullscreenTexture");
  ShaderPass p = FullscreenPass("FullscreenTexture");
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) { u.t[0] = ctx.Tex(Ids().mainTex); };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const engine::Texture* t = ctx.uniforms.t[0];
    // A missing source gives transparent black here, while the blur passes return false and leave
    // the output unset.
    out = t ? t->Sample({v.v[0], v.v[1]}) : glm::vec4(0.0f);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

}  // namespace

void RegisterBlurShaders() {
  engine::ShaderLibrary& lib = engine::ShaderLibrary::Global();
  lib.Register(DualKawaseBlur());
  lib.Register(FullscreenTexture());
}

}  // namespace samples
