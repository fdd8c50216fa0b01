// Matrix and colour helpers with the engine's conventions: column-major matrices, view space
// looking down -z (OpenGL form), perspective projections to clip z in [-w, w]; the GPU form of a
// projection follows the device (y flipped when rendering into a texture on a device whose
// texture coordinates start at the top; z remapped to [0, 1], reversed on reversed-z devices).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace engine {

// Colours as four floats, red to alpha. Not named Color, which the pass-input, clear-flag and
// vertex-attribute enumerators already are.
using Rgba = glm::vec4;

struct GpuCapabilities {
  bool uvStartsAtTop = false;
  bool reversedZ = false;
  bool supportsComputeShaders = true;
  // The graphics API's name as the platform reports it ("Vulkan", "OpenGLES3").
  const char* graphicsApi = "Vulkan";
};

namespace RenderMath {

// sRGB curve, one channel.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// Per channel, alpha unchanged.
Rgba GammaToLinear(const Rgba& c);

// General 4x4 inverse; the zero matrix when the matrix is singular.
glm::mat4 Inverse(const glm::mat4& m);

// Vertical field of view in degrees.
glm::mat4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
glm::mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
// Translation, rotation, scale.
glm::mat4 TRS(const glm::vec3& t, const glm::quat& r, const glm::vec3& s);
// The rotation whose forward (+z) is `forward` and whose up (+y) is as near `up` as it can be;
// identity for a zero forward, and a forward along `up` keeps the rotation well defined.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

// The projection in the device's own form (see the header).
glm::mat4 GpuProjection(const glm::mat4& projection, bool renderIntoTexture,
                        const GpuCapabilities& caps);

}  // namespace RenderMath
}  // namespace engine
