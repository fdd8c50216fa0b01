/*
 * Implements the colour curves and builds matrices on top of glm. Projections are made in OpenGL
 * form first, and GpuProjection then rewrites their rows for a device, so it should be applied
 * once, as the last step.
 */
#include "engine/render/RenderMath.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace engine::RenderMath {

// The curve is linear near black and a power above it; 0.5 gives about 0.214. Values above 1 are
// not clamped.
float GammaToLinearSpace(float v) {
  if (v <= 0.04045f) return v / 12.92f;
  return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float LinearToGammaSpace(float v) {
  // Negative input becomes 0, so a negative value doesn't survive a round trip through both
  // curves.
  if (v <= 0.0f) return 0.0f;
  if (v <= 0.0031308f) return v * 12.92f;
  return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

Rgba GammaToLinear(const Rgba& c) {
  return {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
}

glm::mat4 Inverse(const glm::mat4& m) {
  float det = glm::determinant(m);
  // Dividing by a zero or non-finite determinant would spread infinities or NaN through the
  // result.
  if (det == 0.0f || !std::isfinite(det)) return glm::mat4(0.0f);
  return glm::inverse(m);
}

glm::mat4 Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  return glm::perspectiveRH_NO(glm::radians(fovDegrees), aspect, zNear, zFar);
}

glm::mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  return glm::orthoRH_NO(left, right, bottom, top, zNear, zFar);
}

glm::mat4 TRS(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
  glm::mat4 m = glm::toMat4(r);
  // Scaling the rotation's columns equals multiplying by a scale matrix on the right: scale
  // applies first, then rotation, then translation.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t, 1.0f);
  return m;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  float len = glm::length(forward);
  // Written as a negated comparison so that a NaN length also takes this branch.
  if (!(len > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 z = forward / len;
  // Left-handed: x = up × z, y = z × x.
  glm::vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Looking straight along up: any right axis perpendicular to z will do.
    x = glm::cross(std::abs(z.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), z);
    // For forward (0, 1, 0) the helper axis is (1, 0, 0): the first cross product gives (0, 0, 1)
    // and this one (1, 0, 0), so right stays +x. The 0.9 test keeps the helper axis from being
    // nearly parallel to z.
    x = glm::cross(z, x);
  }
  x = glm::normalize(x);
  glm::vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}

glm::mat4 GpuProjection(const glm::mat4& projection, bool renderIntoTexture,
                        const GpuCapabilities& caps) {
  glm::mat4 p = projection;
  // Rows are read across the columns of the column-major matrix.
  auto row = [&p](int r) { return glm::vec4(p[0][r], p[1][r], p[2][r], p[3][r]); };
  auto setRow = [&p](int r, const glm::vec4& v) {
    for (int c = 0; c < 4; ++c) p[c][r] = v[c];
  };
  // Negating the y row mirrors the image vertically, which also reverses the winding of triangles
  // on screen.
  if (renderIntoTexture && caps.uvStartsAtTop) setRow(1, -row(1));
  if (caps.uvStartsAtTop || caps.reversedZ) {
    // z' = (z + w) / 2: clip z from [-w, w] to [0, w]; reversed: w - that.
    glm::vec4 z = (row(2) + row(3)) * 0.5f;
    // A near point with z = -w has become 0 and now becomes w; a far point with z = w goes from w
    // to 0.
    if (caps.reversedZ) z = row(3) - z;
    setRow(2, z);
  }
  return p;
}

}  // namespace engine::RenderMath
