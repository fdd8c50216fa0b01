/*
 * Builds the full-screen shaders for depth copy, outline, blur, fog and tint, and adds the mask
 * and rim passes to a character shader built elsewhere. In the full-screen shaders a prepare step
 * gathers camera globals and material properties into numbered uniform slots, with fallbacks for
 * most of them, and the later programs read the slots by number. Outline and fog both turn stored
 * depth into eye depth with the same helper, so they depend on the camera's depth parameters being
 * set before the draw.
 */
#include "samples/shaders/EffectShaders.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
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

int Id(const char* name) { return engine::Shader::PropertyToID(name); }

// Full-screen meshes drawn with identity matrices: positions are clip positions.
void ClipVertex(const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
  out.positionCS = ctx.viewProjection * ctx.objectToWorld * glm::vec4(in.position, 1.0f);
  out.v = {};
  out.v[0] = in.uv.x;
  out.v[1] = in.uv.y;
  // The normal goes through untransformed because the fog reads it as a view ray; passes that
  // declare two varyings use the uv alone.
  out.v[2] = in.normal.x;
  out.v[3] = in.normal.y;
  out.v[4] = in.normal.z;
}

// Eye depth of a stored depth value, with the camera's "_ZBufferParams".
float EyeDepth(float d, const glm::vec4& zBufferParams) {
  // With z = -0.99 and w = 1, depth 0 gives 1 and depth 1 gives 1 / 0.01 = 100. The fallback
  // parameters (0, 0, 0, 1) give 1 for every depth.
  return 1.0f / (zBufferParams.z * d + zBufferParams.w);
}

float DepthAt(const engine::Texture* t, glm::vec2 uv) { return t->Sample(uv).x; }

// A pass drawn over the whole target with the full-screen vertex program: both sides, no depth
// test or write.
ShaderPass FullscreenPass(const char* name, int varyingCount) {
  ShaderPass p;
  p.name = name;
  p.varyingCount = varyingCount;
  p.cull = engine::CullMode::Off;
  p.depth = {false, engine::CompareFunction::Always};
  p.vertex = ClipVertex;
  return p;
}

std::shared_ptr<engine::Shader> DepthDownSample() {
  auto s = std::make_shared<engine::Shader>("Hidden/DepthDownSample");
  ShaderPass p = FullscreenPass("CopyDepth", 2);
  // Overrides the helper's state: depth is written, and the Always comparison lets the copy
  // replace whatever the target held.
  p.depth = {true, engine::CompareFunction::Always};
  p.colorWrite = false;
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    // A function-local static looks the id up at the first prepare and keeps it for later draws.
    static const int source = Id("_CameraDepthAttachment");
    static const int scaleBias = Id("_ScaleBiasRt");
    u.t[0] = ctx.Tex(source);
    u.v[0] = ctx.Vector(scaleBias, glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
  };
  p.vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    const glm::vec4& sb = ctx.uniforms.v[0];
    out.positionCS = glm::vec4(in.position.x, in.position.y * sb.z, 0.0f, 1.0f);
    out.v = {};
    out.v[0] = in.uv.x;
    // The fallback (1, 0, 1, 1) changes nothing. A flip such as (-1, 1, -1, 1) turns v = 0.25 into
    // 0.75 and clip y = 1 into -1.
    out.v[1] = in.uv.y * sb.x + sb.y;
  };
  p.fragmentDepth = [](const ShaderContext& ctx, const Varyings& v) {
    const engine::Texture* t = ctx.uniforms.t[0];
    return t ? DepthAt(t, {v.v[0], v.v[1]}) : 1.0f;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> SobelOutline() {
  auto s = std::make_shared<engine::Shader>("Hidden/SobelOutline");
  ShaderPass p = FullscreenPass("Outline", 2);
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    static const int depth = Id("_CameraDepthTexture");
    static const int opaque = Id("_CameraOpaqueTexture");
    static const int color = Id("_OutlineColor");
    static const int thickness = Id("_OutlineThickness");
    static const int multiplier = Id("_OutlineDepthMultiplier");
    static const int bias = Id("_OutlineDepthBias");
    static const int distance = Id("_OutlineDistance");
    static const int zBuffer = Id("_ZBufferParams");
    u.t[0] = ctx.Tex(depth);
    u.t[1] = ctx.Tex(opaque);
    u.v[0] = ctx.Vector(color, glm::vec4(0, 0, 0, 1));
    // Packed as x thickness, y multiplier, z exponent and w distance limit; the fragment reads
    // them by component.
    u.v[1] = {ctx.Float(thickness, 1.0f), ctx.Float(multiplier, 2.0f), ctx.Float(bias, 1.0f),
              ctx.Float(distance, 40.0f)};
    u.v[2] = ctx.Vector(zBuffer, glm::vec4(0, 0, 0, 1));
  };
  // A procedural quad: vertices 0-3 at the corners (-1,-1), (-1,1), (1,1), (1,-1).
  p.vertex = [](const ShaderContext&, const VertexInput& in, Varyings& out) {
    const float x = in.vertexId >= 2 ? 1.0f : -1.0f;
    const float y = in.vertexId == 1 || in.vertexId == 2 ? 1.0f : -1.0f;
    out.positionCS = glm::vec4(x, y, 0.0f, 1.0f);
    out.v = {};
    out.v[0] = x * 0.5f + 0.5f;
    out.v[1] = y * 0.5f + 0.5f;
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const ShaderUniforms& u = ctx.uniforms;
    const engine::Texture* depth = u.t[0];
    const engine::Texture* opaque = u.t[1];
    if (!depth || !opaque) return false;
    const glm::vec2 uv(v.v[0], v.v[1]);
    // One step is a texel of the depth texture times the thickness, so the line width follows that
    // texture's resolution, not the target's.
    const glm::vec2 step = u.v[1].x * glm::vec2(1.0f / depth->Width(), 1.0f / depth->Height());
    // Inverse eye depth is affine across a flat surface, so its second differences vanish there
    // and stand out where one surface ends in front of another.
    float inv[3][3];
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        inv[j + 1][i + 1] = 1.0f / EyeDepth(DepthAt(depth, uv + glm::vec2(i, j) * step), u.v[2]);
    const float centre = 1.0f / inv[1][1];
    float edge = 0.0f;
    // An infinite, NaN or non-positive centre depth, or one past the limit, leaves edge at 0 and
    // the pixel keeps its scene colour.
    if (std::isfinite(centre) && centre > 0.0f && centre <= u.v[1].w) {
      // Eight times the centre minus its eight neighbours is 0 on a flat surface. With a centre of
      // 0.5 (eye depth 2), seven neighbours of 0.5 and one of 0.4, it is 4 - 3.9 = 0.1.
      float laplacian = 8.0f * inv[1][1];
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          if (i != 1 || j != 1) laplacian -= inv[j][i];
      // Dividing by the centre makes the response independent of scale: doubling the nine eye
      // depths leaves the ratio as it was. The 0.1 above becomes 0.2, and the default multiplier 2
      // and exponent 1 give an edge of 0.4.
      const float relative = std::abs(laplacian) / inv[1][1];
      // The exponent stays above zero because pow(0, 0) is 1, which would draw flat surfaces as
      // edges.
      if (std::isfinite(relative))
        edge = std::pow(std::clamp(relative * u.v[1].y, 0.0f, 1.0f), std::max(u.v[1].z, 0.01f));
    }
    const glm::vec4 scene = opaque->Sample(uv);
    // The pass doesn't blend, so it must write the scene colour itself where there is no edge.
    out = glm::vec4(glm::mix(glm::vec3(scene), glm::vec3(u.v[0]), edge * u.v[0].a), 1.0f);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> FullscreenBlur() {
  auto s = std::make_shared<engine::Shader>("Hidden/FullscreenBlur");
  ShaderPass p = FullscreenPass("Blur", 2);
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    static const int mainTex = Id("_MainTex");
    static const int scaler = Id("_Scaler");
    u.t[0] = ctx.Tex(mainTex);
    u.v[0] = ctx.Vector(scaler);
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    // The centre weight plus twice the other four comes to 1, so brightness is kept.
    static const float kWeights[5] = {0.2270270f, 0.1945946f, 0.1216216f, 0.0540541f, 0.0162162f};
    const engine::Texture* t = ctx.uniforms.t[0];
    if (!t) return false;
    const glm::vec2 uv(v.v[0], v.v[1]);
    // One draw smooths along one direction; a horizontal and a vertical draw in turn make a
    // two-dimensional Gaussian.
    const glm::vec2 step(ctx.uniforms.v[0]);
    glm::vec4 sum = t->Sample(uv) * kWeights[0];
    for (int k = 1; k < 5; ++k)
      sum += (t->Sample(uv + step * float(k)) + t->Sample(uv - step * float(k))) * kWeights[k];
    out = sum;
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> HeightFog() {
  auto s = std::make_shared<engine::Shader>("Hidden/HeightFog");
  // Five varyings are needed: the uv in 0-1 and the view ray in 2-4.
  ShaderPass p = FullscreenPass("HeightFog", 5);
  p.blend = engine::BlendState::Alpha();
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    static const int depth = Id("_CameraDepthTexture");
    static const int color = Id("_FogColor");
    static const int density = Id("_FogDensity");
    static const int height = Id("_FogHeight");
    static const int falloff = Id("_FogFalloff");
    static const int zBuffer = Id("_ZBufferParams");
    static const int projection = Id("_ProjectionParams");
    static const int cameraPos = Id("_WorldSpaceCameraPos");
    u.t[0] = ctx.Tex(depth);
    u.v[0] = ctx.Vector(color, glm::vec4(0.75f, 0.8f, 0.85f, 1.0f));
    u.v[1] = {ctx.Float(density, 0.03f), ctx.Float(height, 0.0f), ctx.Float(falloff, 0.35f), 0.0f};
    u.v[2] = ctx.Vector(zBuffer, glm::vec4(0, 0, 0, 1));
    // The fragment uses w, the inverse of the far distance; the fallback keeps z and w consistent
    // (1000 and 0.001).
    u.v[3] = ctx.Vector(projection, glm::vec4(1, 0.3f, 1000.0f, 0.001f));
    u.v[4] = ctx.Vector(cameraPos);
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const ShaderUniforms& u = ctx.uniforms;
    const glm::vec3 ray(v.v[2], v.v[3], v.v[4]);
    const float d = u.t[0] ? DepthAt(u.t[0], {v.v[0], v.v[1]}) : 1.0f;
    const float eye = EyeDepth(d, u.v[2]);
    // An infinite or NaN eye depth gives no usable world position, so no fog is output there.
    if (!std::isfinite(eye)) return false;
    // The ray reaches the far plane: the scene point lies eye / far of the way along it.
    const glm::vec3 toPoint = ray * (eye * u.v[3].w);
    const glm::vec3 world = glm::vec3(u.v[4]) + toPoint;
    const float distance = std::sqrt(glm::dot(toPoint, toPoint));
    // The factor is 1 at or below the fog height and decays above it. With the default density and
    // falloff, a point 2 units above it and 50 away gets (1 - exp(-1.5)) * exp(-0.7), about 0.39.
    const float heightFactor = std::exp(-std::max(0.0f, world.y - u.v[1].y) * u.v[1].z);
    const float amount = (1.0f - std::exp(-distance * u.v[1].x)) * heightFactor;
    // The amount goes into alpha, and the blend state mixes the fog over the scene.
    out = glm::vec4(glm::vec3(u.v[0]), std::clamp(amount, 0.0f, 1.0f) * u.v[0].a);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

std::shared_ptr<engine::Shader> FullscreenTint() {
  auto s = std::make_shared<engine::Shader>("Sample/FullscreenTint");
  ShaderPass p = FullscreenPass("Tint", 2);
  p.blend = engine::BlendState::Alpha();
  p.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    static const int color = Id("_Color");
    u.v[0] = ctx.Vector(color, glm::vec4(0.1f, 0.05f, 0.2f, 0.6f));
  };
  p.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    const glm::vec2 c(v.v[0] - 0.5f, v.v[1] - 0.5f);
    // The centre gives -0.525, clamped to 0; the middle of a side gives 0.975 and a corner clamps
    // to 1. Distances are in uv, so the clear area stretches with the target's aspect ratio.
    const float vignette = std::clamp((glm::dot(c, c) * 4.0f - 0.35f) * 1.5f, 0.0f, 1.0f);
    out = glm::vec4(glm::vec3(ctx.uniforms.v[0]), ctx.uniforms.v[0].a * vignette);
    return true;
  };
  s->AddPass(std::move(p));
  return s;
}

}  // namespace

void AddCharacterEffectPasses(engine::Shader& s) {
  // Static storage lets the lambdas below use these ids without a capture.
  static const int maskColor = Id("_MaskColor");
  static const int rimColor = Id("_RimColor");
  // Shared by the three passes: world normal in varyings 0-2 and world position in 3-5. The rim
  // fragment relies on this order; the two mask passes declare no varyings and need the position
  // alone.
  auto vertex = [](const ShaderContext& ctx, const VertexInput& in, Varyings& out) {
    glm::vec4 world = ctx.objectToWorld * glm::vec4(in.position, 1.0f);
    out.positionCS = ctx.viewProjection * world;
    glm::vec3 n = glm::normalize(glm::mat3(ctx.objectToWorld) * in.normal);
    out.v = {n.x, n.y, n.z, world.x, world.y, world.z};
  };
  ShaderPass before;
  before.name = "BeforeCharacterMask";
  before.lightMode = "BeforeCharacterMask";
  before.varyingCount = 0;
  before.colorWrite = false;
  before.depth = {false, engine::CompareFunction::LessEqual};
  before.vertex = vertex;
  s.AddPass(std::move(before));

  ShaderPass mask;
  mask.name = "CharacterMask";
  mask.lightMode = "CharacterMask";
  mask.varyingCount = 0;
  mask.blend = engine::BlendState::Alpha();
  // Depth isn't written, so the mask leaves the depth that later passes test against as it was.
  mask.depth = {false, engine::CompareFunction::Greater};
  mask.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    u.v[0] = ctx.Vector(maskColor, glm::vec4(0.3f, 0.8f, 1.0f, 0.6f));
  };
  mask.vertex = vertex;
  mask.fragment = [](const ShaderContext& ctx, const Varyings&, glm::vec4& out) {
    out = ctx.uniforms.v[0];
    return true;
  };
  s.AddPass(std::move(mask));

  ShaderPass rim;
  rim.name = "BeforePostProcess";
  rim.lightMode = "BeforePostProcess";
  rim.varyingCount = 6;
  // Colour is added to the target, while the factors Zero and One for alpha keep the target's own
  // alpha.
  rim.blend = {true, engine::BlendFactor::One, engine::BlendFactor::One, engine::BlendFactor::Zero,
               engine::BlendFactor::One};
  rim.depth = {false, engine::CompareFunction::LessEqual};
  rim.prepare = [](const ShaderContext& ctx, ShaderUniforms& u) {
    u.v[0] = ctx.Vector(rimColor, glm::vec4(0.4f, 0.4f, 0.4f, 1.0f));
    u.v[1] = glm::vec4(ctx.cameraPosition, 0.0f);
  };
  rim.vertex = vertex;
  rim.fragment = [](const ShaderContext& ctx, const Varyings& v, glm::vec4& out) {
    glm::vec3 n = glm::normalize(glm::vec3(v.v[0], v.v[1], v.v[2]));
    glm::vec3 toEye = glm::vec3(ctx.uniforms.v[1]) - glm::vec3(v.v[3], v.v[4], v.v[5]);
    // A fragment exactly at the eye has no view direction; normalising the zero vector would give
    // NaN, so it counts as facing the camera and gets no rim.
    float facing = glm::dot(toEye, toEye) > 0.0f ? glm::dot(n, glm::normalize(toEye)) : 1.0f;
    // Facing 1 gives 0, 0.5 gives 0.125 and 0 gives 1, so the glow gathers at the silhouette.
    float rimAmount = std::pow(1.0f - std::clamp(facing, 0.0f, 1.0f), 3.0f);
    out = glm::vec4(glm::vec3(ctx.uniforms.v[0]) * rimAmount, 0.0f);
    return true;
  };
  s.AddPass(std::move(rim));
}

void RegisterEffectShaders() {
  engine::ShaderLibrary& lib = engine::ShaderLibrary::Global();
  lib.Register(DepthDownSample());
  lib.Register(SobelOutline());
  lib.Register(FullscreenBlur());
  lib.Register(HeightFog());
  lib.Register(FullscreenTint());
}

}  // namespace samples
