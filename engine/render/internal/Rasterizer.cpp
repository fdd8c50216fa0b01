/*
 * Draw turns a batch of draw calls into pixels in two parallel stages. Assemble first runs once
 * per draw, taking vertices through the vertex program, clipping, projection and culling into that
 * draw's own triangle list. The lists are then joined in submission order, and RasterBand walks
 * the whole joined list for one range of rows, testing, shading and writing pixels. Bands share no
 * rows, so the planes need no locks, but vertex and fragment programs run on several threads at
 * once and must not change shared state unguarded.
 */
#include "engine/render/internal/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/internal/ParallelFor.h"

namespace engine::internal {

namespace {

// The incoming value stands on the left and the stored one on the right, so Less passes when the
// new depth, or the masked stencil reference, is below what the buffer holds. Stencil bytes
// convert to float exactly, which lets both tests share this function.
bool Compare(CompareFunction f, float value, float stored) {
  switch (f) {
    case CompareFunction::Disabled:
    case CompareFunction::Always:
      return true;
    case CompareFunction::Never:
      return false;
    case CompareFunction::Less:
      return value < stored;
    case CompareFunction::Equal:
      return value == stored;
    case CompareFunction::LessEqual:
      return value <= stored;
    case CompareFunction::Greater:
      return value > stored;
    case CompareFunction::NotEqual:
      return value != stored;
    case CompareFunction::GreaterEqual:
      return value >= stored;
  }
  return true;
}

// Reversed depth stores near as 1: the comparisons turn round.
CompareFunction Reverse(CompareFunction f) {
  switch (f) {
    case CompareFunction::Less:
      return CompareFunction::Greater;
    case CompareFunction::LessEqual:
      return CompareFunction::GreaterEqual;
    case CompareFunction::Greater:
      return CompareFunction::Less;
    case CompareFunction::GreaterEqual:
      return CompareFunction::LessEqual;
    // Equality tests and the constant ones do not depend on which end is near.
    default:
      return f;
  }
}

// Gives the new value before the write mask; the callers merge it with the bits the mask protects.
std::uint8_t StencilApply(StencilOp op, std::uint8_t v, std::uint8_t ref) {
  switch (op) {
    case StencilOp::Keep:
      return v;
    case StencilOp::Zero:
      return 0;
    case StencilOp::Replace:
      return ref;
    case StencilOp::IncrementSaturate:
      return v == 255 ? 255 : static_cast<std::uint8_t>(v + 1);
    case StencilOp::DecrementSaturate:
      return v == 0 ? 0 : static_cast<std::uint8_t>(v - 1);
    case StencilOp::Invert:
      // The operand is widened to int first, so the cast drops the high bits: 0x0F gives 0xF0.
      return static_cast<std::uint8_t>(~v);
    case StencilOp::IncrementWrap:
      // 255 + 1 is 256 as an int, and the cast brings it back to 0; DecrementWrap goes from 0 to
      // 255 in the same way.
      return static_cast<std::uint8_t>(v + 1);
    case StencilOp::DecrementWrap:
      return static_cast<std::uint8_t>(v - 1);
  }
  return v;
}

// Gives one weight per channel. The alpha factors spread a single alpha over all four, so Blend
// can multiply whole vectors.
glm::vec4 Factor(BlendFactor f, const glm::vec4& src, const glm::vec4& dst) {
  switch (f) {
    case BlendFactor::Zero:
      return glm::vec4(0.0f);
    case BlendFactor::One:
      return glm::vec4(1.0f);
    case BlendFactor::DstColor:
      return dst;
    case BlendFactor::SrcColor:
      return src;
    case BlendFactor::OneMinusDstColor:
      return glm::vec4(1.0f) - dst;
    case BlendFactor::SrcAlpha:
      return glm::vec4(src.a);
    case BlendFactor::OneMinusSrcColor:
      return glm::vec4(1.0f) - src;
    case BlendFactor::DstAlpha:
      return glm::vec4(dst.a);
    case BlendFactor::OneMinusDstAlpha:
      return glm::vec4(1.0f - dst.a);
    case BlendFactor::OneMinusSrcAlpha:
      return glm::vec4(1.0f - src.a);
  }
  return glm::vec4(1.0f);
}

// The sum is not clamped here; the target's Quantize fits it to the format afterwards. With
// SrcAlpha and OneMinusSrcAlpha, a source of 1.0 at alpha 0.25 over 0.2 gives 0.25 + 0.15 = 0.4.
glm::vec4 Blend(const BlendState& b, const glm::vec4& src, const glm::vec4& dst) {
  glm::vec4 fs = Factor(b.srcColor, src, dst);
  glm::vec4 fd = Factor(b.dstColor, src, dst);
  // Alpha has its own pair of factors and uses just their alpha channel, so SrcColor here means
  // the source alpha.
  float as = Factor(b.srcAlpha, src, dst).a;
  float ad = Factor(b.dstAlpha, src, dst).a;
  glm::vec4 out = src * fs + dst * fd;
  // Replaces the alpha that the colour factors produced in the line above.
  out.a = src.a * as + dst.a * ad;
  return out;
}

// Clip-space polygon clipping against one plane (distance >= 0 is inside).
template <class Dist>
void ClipPolygon(std::vector<Varyings>& poly, Dist dist) {
  if (poly.empty()) return;
  std::vector<Varyings> out;
  out.reserve(poly.size() + 2);
  for (size_t i = 0; i < poly.size(); ++i) {
    const Varyings& a = poly[i];
    const Varyings& b = poly[(i + 1) % poly.size()];
    float da = dist(a.positionCS);
    float db = dist(b.positionCS);
    if (da >= 0) out.push_back(a);
    // The edge crosses the plane, so one end is inside and the other is not, and da - db cannot be
    // zero. With da = 1 and db = -3 the new vertex lies at t = 0.25. Varyings are mixed linearly,
    // which is right because clip space comes before the division by w.
    if ((da >= 0) != (db >= 0)) {
      float t = da / (da - db);
      Varyings m;
      m.positionCS = glm::mix(a.positionCS, b.positionCS, t);
      for (int k = 0; k < kMaxVaryings; ++k) m.v[k] = a.v[k] + (b.v[k] - a.v[k]) * t;
      out.push_back(m);
    }
  }
  poly.swap(out);
}

}  // namespace

// Runs at the same time for different draws, so it writes to nothing but its own out list. The
// draw's pass must not be null. Triangles are appended in index order, which later decides what
// covers what within a draw.
void Rasterizer::Assemble(const RasterTarget& target, const DrawCall& draw, int drawIndex,
                          std::vector<Triangle>& out) const {
  const ShaderPass& pass = *draw.state.pass;
  if (!pass.vertex) return;
  std::vector<int> indices;
  const std::vector<int>* tri = &indices;
  int vertexCount = 0;
  if (draw.mesh) {
    tri = &draw.mesh->GetTriangles(draw.subMesh);
    vertexCount = draw.mesh->VertexCount();
  } else {
    vertexCount = draw.vertexCount;
    if (draw.topology == MeshTopology::Quads) {
      // Each quad becomes two triangles sharing the diagonal from its first to its third vertex.
      // Leftover vertices are dropped: 10 vertices make 2 quads and the last 2 are ignored.
      for (int q = 0; q + 3 < vertexCount; q += 4)
        indices.insert(indices.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
    } else {
      // Any topology other than Quads is read as a plain triangle list.
      for (int t = 0; t + 2 < vertexCount; t += 3) indices.insert(indices.end(), {t, t + 1, t + 2});
    }
  }
  // Each vertex is shaded once, however many triangles use it. The index list must stay below
  // vertexCount, as nothing checks it here.
  std::vector<Varyings> verts(static_cast<size_t>(vertexCount));
  const Mesh* mesh = draw.mesh;
  for (int i = 0; i < vertexCount; ++i) {
    VertexInput in;
    in.vertexId = i;
    if (mesh) {
      in.position = mesh->Vertices()[static_cast<size_t>(i)];
      // An empty stream leaves the VertexInput default; one that is not empty must hold an entry
      // for each vertex.
      if (!mesh->Normals().empty()) in.normal = mesh->Normals()[static_cast<size_t>(i)];
      if (!mesh->UVs().empty()) in.uv = mesh->UVs()[static_cast<size_t>(i)];
      if (!mesh->Colors().empty()) in.color = mesh->Colors()[static_cast<size_t>(i)];
    }
    pass.vertex(draw.context, in, verts[static_cast<size_t>(i)]);
  }
  const bool zeroToOne = DepthIsZeroToOne();
  const bool reversed = m_Caps.reversedZ;
  // Distance to the near plane in the device's clip convention: z = w when reversed, z = 0 for a
  // zero-to-one range, and z = -w otherwise.
  auto nearDist = [&](const glm::vec4& p) {
    if (reversed) return p.w - p.z;
    return zeroToOne ? p.z : p.z + p.w;
  };
  auto farDist = [&](const glm::vec4& p) { return reversed ? p.z : p.w - p.z; };
  const RectInt& vp = target.viewport;
  std::vector<Varyings> poly;
  for (size_t t = 0; t + 2 < tri->size(); t += 3) {
    poly.assign({verts[static_cast<size_t>((*tri)[t])], verts[static_cast<size_t>((*tri)[t + 1])],
                 verts[static_cast<size_t>((*tri)[t + 2])]});
    // Only depth and w are clipped. Parts outside the sides of the viewport stay in the triangle
    // and are cut by the loop bounds in RasterBand.
    ClipPolygon(poly, nearDist);
    ClipPolygon(poly, farDist);
    // Keeps w positive, so the division below neither hits zero nor mirrors points from behind the
    // camera.
    ClipPolygon(poly, [](const glm::vec4& p) { return p.w - 1e-6f; });
    if (poly.size() < 3) continue;
    std::vector<ScreenVertex> sv(poly.size());
    for (size_t k = 0; k < poly.size(); ++k) {
      const glm::vec4& c = poly[k].positionCS;
      float invW = 1.0f / c.w;
      float nx = c.x * invW;
      float ny = c.y * invW;
      float nz = c.z * invW;
      ScreenVertex& s = sv[k];
      // Maps -1..1 to the viewport: with x = 10 and width = 100, nx = 0.5 lands on 85.
      s.x = vp.x + (nx * 0.5f + 0.5f) * vp.width;
      s.y = vp.y + (ny * 0.5f + 0.5f) * vp.height;
      s.z = zeroToOne ? nz : nz * 0.5f + 0.5f;
      s.invW = invW;
      // Varyings divided by w change linearly across the screen; RasterBand multiplies w back in
      // for each pixel.
      for (int j = 0; j < kMaxVaryings; ++j) s.v[j] = poly[k].v[j] * invW;
    }
    // Clipping a triangle leaves a convex polygon, so a fan from its first vertex covers it: 5
    // vertices give (0,1,2), (0,2,3) and (0,3,4).
    for (size_t k = 1; k + 1 < sv.size(); ++k) {
      Triangle tr{{sv[0], sv[k], sv[k + 1]}, drawIndex, true};
      float area = (tr.p[1].x - tr.p[0].x) * (tr.p[2].y - tr.p[0].y) -
                   (tr.p[2].x - tr.p[0].x) * (tr.p[1].y - tr.p[0].y);
      // RasterBand divides by this area, so degenerate and non-finite triangles must end here.
      if (area == 0.0f || !std::isfinite(area)) continue;
      // Clockwise on the y-up screen is the front.
      bool front = area < 0.0f;
      if (target.invertCulling) front = !front;
      CullMode cull = draw.state.cull;
      if ((cull == CullMode::Back && !front) || (cull == CullMode::Front && front)) continue;
      tr.frontFacing = front;
      // Tests the area and not front, because invertCulling changes which side counts as front but
      // not the winding on screen.
      if (area < 0.0f) std::swap(tr.p[1], tr.p[2]);  // counter-clockwise for the edge tests
      out.push_back(tr);
    }
  }
}

// Draws the rows y0 up to but not including y1. One index addresses the colour, depth and stencil
// planes, so targets used together must have the same width.
void Rasterizer::RasterBand(const RasterTarget& target, const std::vector<DrawCall>& draws,
                            const std::vector<const Triangle*>& tris, int y0, int y1) const {
  RenderTexture* color = target.color;
  RenderTexture* depthRt = target.depth && target.depth->HasDepth() ? target.depth : nullptr;
  // Draw has already returned if there is neither a colour target nor a depth plane, so depthRt is
  // not null when color is.
  const int width = color ? color->Width() : depthRt->Width();
  const RectInt& vp = target.viewport;
  const int xMin = std::max(0, vp.x);
  const int xMax = std::min(width, vp.x + vp.width);
  // Reused from pixel to pixel with only the pass's declared varyings rewritten, so a program must
  // not read beyond varyingCount.
  Varyings frag;
  for (const Triangle* tp : tris) {
    const Triangle& t = *tp;
    const DrawCall& draw = draws[static_cast<size_t>(t.draw)];
    const RasterState& st = draw.state;
    float minY = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
    float maxY = std::max({t.p[0].y, t.p[1].y, t.p[2].y});
    // A triangle that spans several bands is visited by each of them, and this clamp leaves each
    // just its own rows.
    int ty0 = std::max(y0, static_cast<int>(std::floor(minY)));
    int ty1 = std::min(y1, static_cast<int>(std::ceil(maxY)));
    if (ty0 >= ty1) continue;
    float minX = std::min({t.p[0].x, t.p[1].x, t.p[2].x});
    float maxX = std::max({t.p[0].x, t.p[1].x, t.p[2].x});
    int tx0 = std::max(xMin, static_cast<int>(std::floor(minX)));
    int tx1 = std::min(xMax, static_cast<int>(std::ceil(maxX)));
    if (tx0 >= tx1) continue;
    const ScreenVertex& a = t.p[0];
    const ScreenVertex& b = t.p[1];
    const ScreenVertex& c = t.p[2];
    // Assemble made the winding counter-clockwise, so the area is positive and points inside have
    // three edge values of zero or more.
    float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    float invArea = 1.0f / area;
    // Edge i is opposite vertex i; top-left rule for pixels exactly on an edge.
    auto topLeft = [](const ScreenVertex& p, const ScreenVertex& q) {
      float dx = q.x - p.x;
      float dy = q.y - p.y;
      return dy < 0.0f || (dy == 0.0f && dx > 0.0f);
    };
    // Two triangles sharing an edge walk it in opposite directions, so the rule holds for exactly
    // one of them. A pixel centre on the edge is then drawn once, which matters when blending.
    const bool tl0 = topLeft(b, c), tl1 = topLeft(c, a), tl2 = topLeft(a, b);
    CompareFunction depthCmp =
        m_Caps.reversedZ ? Reverse(st.depth.compareFunction) : st.depth.compareFunction;
    // Turns off the comparison only; depth is still written below if writeEnabled is set.
    const bool depthTest =
        depthRt && depthCmp != CompareFunction::Always && depthCmp != CompareFunction::Disabled;
    const bool stencil = st.stencil.enabled && depthRt && depthRt->HasStencil();
    const int varyings = std::clamp(st.pass->varyingCount, 0, kMaxVaryings);
    const bool shaderDepth = static_cast<bool>(st.pass->fragmentDepth);
    // Per edge, w = A * px + (B * py + C): the span of a row where all three are >= 0 is found
    // first, so wide bounding boxes of thin or diagonal triangles are not scanned pixel by pixel.
    const float A0 = -(c.y - b.y), B0 = c.x - b.x, C0 = -B0 * b.y - A0 * b.x;
    const float A1 = -(a.y - c.y), B1 = a.x - c.x, C1 = -B1 * c.y - A1 * c.x;
    const float A2 = -(b.y - a.y), B2 = b.x - a.x, C2 = -B2 * a.y - A2 * a.x;
    for (int y = ty0; y < ty1; ++y) {
      float py = y + 0.5f;
      float lo = static_cast<float>(tx0), hi = static_cast<float>(tx1);
      bool empty = false;
      // Solves A * (x + 0.5) + K >= 0 for x and narrows the half-open span lo..hi. With A = 2 and
      // K = -7 it gives lo = 3; with A = -2 and K = 9 it gives hi = 5, so pixel 4 is the last.
      // When A is 0 the whole row is either in or out.
      auto clip = [&](float A, float K) {
        if (A > 0.0f)
          lo = std::max(lo, -K / A - 0.5f);
        else if (A < 0.0f)
          hi = std::min(hi, -K / A + 0.5f);
        else if (K < 0.0f)
          empty = true;
      };
      clip(A0, B0 * py + C0);
      clip(A1, B1 * py + C1);
      clip(A2, B2 * py + C2);
      if (empty || !(lo < hi)) continue;
      // One pixel of slack each side; the exact test below decides.
      const int x0 = std::max(tx0, static_cast<int>(std::floor(lo)) - 1);
      const int x1 = std::min(tx1, static_cast<int>(std::ceil(hi)) + 1);
      for (int x = x0; x < x1; ++x) {
        float px = x + 0.5f;
        float w0 = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
        float w1 = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
        float w2 = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
        // Scaled by the area, the three values become weights that add up to 1.
        w0 *= invArea;
        w1 *= invArea;
        w2 *= invArea;
        // Depth after the division by w is linear on the screen, so it needs no perspective
        // correction.
        float z = w0 * a.z + w1 * b.z + w2 * c.z;
        size_t idx = static_cast<size_t>(y) * width + x;
        // Halfway on screen between a vertex with w = 1 and value 0 and one with w = 3 and value
        // 1, invW is 2/3 and the divided value 1/6, so the result is 0.25, not 0.5. The program
        // sees the pixel centre and depth in positionCS.
        auto interpolate = [&] {
          float invW = w0 * a.invW + w1 * b.invW + w2 * c.invW;
          float wv = 1.0f / invW;
          frag.positionCS = glm::vec4(px, py, z, wv);
          for (int k = 0; k < varyings; ++k)
            frag.v[k] = (w0 * a.v[k] + w1 * b.v[k] + w2 * c.v[k]) * wv;
        };
        // The depth program needs the varyings, so they are made before the tests here. Its result
        // replaces z for the comparison, the fragment program and the depth write.
        if (shaderDepth) {
          interpolate();
          z = st.pass->fragmentDepth(draw.context, frag);
          frag.positionCS.z = z;
        }
        std::uint8_t stencilValue = 0;
        if (stencil) {
          stencilValue = depthRt->StencilPlane()[idx];
          std::uint8_t ref = static_cast<std::uint8_t>(st.stencilReference);
          bool pass =
              Compare(st.stencil.compareFunction, static_cast<float>(ref & st.stencil.readMask),
                      static_cast<float>(stencilValue & st.stencil.readMask));
          if (!pass) {
            std::uint8_t nv = StencilApply(st.stencil.failOperation, stencilValue, ref);
            // Only bits in the write mask change: a stored 0xA5, a new value of 0x3C and a mask of
            // 0x0F give 0xAC.
            depthRt->StencilPlane()[idx] = static_cast<std::uint8_t>(
                (stencilValue & ~st.stencil.writeMask) | (nv & st.stencil.writeMask));
            continue;
          }
        }
        if (depthTest) {
          float stored = depthRt->DepthPlane()[idx];
          // A NaN marker never passes: a discarded depth buffer shows as missing geometry.
          if (!Compare(depthCmp, z, stored)) {
            // The stencil test passed but depth failed, so zFailOperation applies and the fragment
            // program does not run.
            if (stencil) {
              std::uint8_t ref = static_cast<std::uint8_t>(st.stencilReference);
              std::uint8_t nv = StencilApply(st.stencil.zFailOperation, stencilValue, ref);
              depthRt->StencilPlane()[idx] = static_cast<std::uint8_t>(
                  (stencilValue & ~st.stencil.writeMask) | (nv & st.stencil.writeMask));
            }
            continue;
          }
        }
        if (!shaderDepth) interpolate();
        glm::vec4 out(1.0f);
        // A program that returns false discards the pixel. It has to run before the writes below,
        // so a discarded pixel leaves depth, stencil and colour as they were.
        if (st.pass->fragment && !st.pass->fragment(draw.context, frag, out)) continue;
        if (depthRt && st.depth.writeEnabled) depthRt->DepthPlane()[idx] = z;
        if (stencil) {
          std::uint8_t ref = static_cast<std::uint8_t>(st.stencilReference);
          std::uint8_t nv = StencilApply(st.stencil.passOperation, stencilValue, ref);
          depthRt->StencilPlane()[idx] = static_cast<std::uint8_t>(
              (stencilValue & ~st.stencil.writeMask) | (nv & st.stencil.writeMask));
        }
        if (color && color->HasColor() && st.colorWrite) {
          glm::vec4& dst = color->ColorPlane()[idx];
          // Blend reads the old texel through dst before the assignment replaces it, so later
          // triangles blend over the quantised result.
          dst = color->Quantize(st.blend.enabled ? Blend(st.blend, out, dst) : out);
        }
      }
    }
  }
}

void Rasterizer::Draw(const RasterTarget& target, const std::vector<DrawCall>& draws) {
  if (draws.empty()) return;
  if (!target.color && !(target.depth && target.depth->HasDepth())) return;
  // One list per draw lets the parallel calls append without a lock and keeps the submission
  // order, whichever draw finishes first.
  std::vector<std::vector<Triangle>> perDraw(draws.size());
  ParallelFor(static_cast<int>(draws.size()), [&](int i) {
    Assemble(target, draws[static_cast<size_t>(i)], i, perDraw[static_cast<size_t>(i)]);
  });
  // These pointers refer into perDraw, which must not change until the bands are done.
  std::vector<const Triangle*> tris;
  for (auto& list : perDraw)
    for (auto& t : list) tris.push_back(&t);
  if (tris.empty()) return;
  const int height = target.color ? target.color->Height() : target.depth->Height();
  const int yMin = std::max(0, target.viewport.y);
  const int yMax = std::min(height, target.viewport.y + target.viewport.height);
  if (yMin >= yMax) return;
  // Small draws are not worth a trip to the workers.
  int bands = tris.size() < 8 && (yMax - yMin) < 64 ? 1 : ParallelWidth() * 2;
  // No more bands than rows, and at least one, as the count is a divisor below.
  bands = std::max(1, std::min(bands, yMax - yMin));
  ParallelFor(bands, [&](int b) {
    // Each band ends where the next begins, so no row is lost or drawn twice: 10 rows in 4 bands
    // split at 0, 2, 5, 7 and 10.
    int y0 = yMin + (yMax - yMin) * b / bands;
    int y1 = yMin + (yMax - yMin) * (b + 1) / bands;
    RasterBand(target, draws, tris, y0, y1);
  });
}

}  // namespace engine::internal
