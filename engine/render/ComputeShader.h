// Compute shaders and their buffers. Like shaders, compute shaders are content: a name and kernels,
// each a C++ program that the CPU device runs once per thread group of a dispatch (the groups in
// parallel on the worker pool). Parameters live on the compute shader, as on a GPU: values (ints,
// floats, vectors, vector arrays, matrices) for every kernel, buffers and textures per kernel.
// Command buffers set them when they run; a kernel reads them through its context, together with
// the device's global textures (the frame's depth and colour copies, for example).
//
// A kernel names the buffers and the random-write textures it needs; the device refuses a
// dispatch that leaves one unbound, binds a texture made without random-write access, uses a kernel
// index the shader does not have, or runs on a device without compute support.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/RenderMath.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

class RenderTexture;
class Texture;

// A GPU buffer of `count` elements of `stride` bytes, kept as 32-bit words (stride is a positive
// multiple of 4). Kernels on several workers may update one word at once through the atomic
// operations. Owned by whoever made it; Release frees the data and makes the buffer invalid (a
// dispatch that binds it is refused; bindings hold it weakly). Main thread, except inside a
// dispatch.
class ComputeBuffer final : public Object {
 public:
  // ArgumentException for a count of 0 or less or a stride that is not a positive multiple of 4.
  ComputeBuffer(int count, int stride);
  ~ComputeBuffer() override;

  int count() const { return m_Count; }
  int stride() const { return m_Stride; }
  bool IsValid() const { return !m_Released && IsAlive(); }
  void Release();

  size_t WordCount() const { return m_Words.size(); }
  std::uint32_t Word(size_t index) const { return m_Words[index]; }
  void SetWord(size_t index, std::uint32_t value) { m_Words[index] = value; }
  void Fill(std::uint32_t value);
  // Atomic minimum; returns the previous value.
  std::uint32_t InterlockedMin(size_t index, std::uint32_t value);

  // Buffers made and not yet released, and buffers made, in this process (benchmarks, tests). The
  // process-state reset leaves both alone: a buffer alive across it still counts and still
  // leaves the live count when released, and readers take differences.
  static int LiveCount() { return s_Live.load(); }
  static int CreatedCount() { return s_Created.load(); }

 private:
  int m_Count;
  int m_Stride;
  bool m_Released = false;
  std::vector<std::uint32_t> m_Words;
  static inline std::atomic<int> s_Live{0};
  static inline std::atomic<int> s_Created{0};
};

// One parameter value: ints, a float, a vector, a matrix or a vector array.
struct ComputeValue {
  enum class Kind { Ints, Float, Vector, Matrix, VectorArray };
  Kind kind = Kind::Float;
  std::vector<int> ints;
  std::vector<glm::vec4> vectors;  // one for Vector
  glm::mat4 matrix{1.0f};
  float scalar = 0.0f;

  static ComputeValue Of(std::vector<int> v);
  static ComputeValue Of(float v);
  static ComputeValue Of(const glm::vec4& v);
  static ComputeValue Of(const glm::mat4& v);
  static ComputeValue Of(std::vector<glm::vec4> v);
};

// What a kernel reads during one dispatch. Lookups are by property id; a kernel reads its
// parameters once per group, not per thread.
class ComputeContext {
 public:
  glm::uvec3 threadGroupSize{1, 1, 1};
  glm::uvec3 groupCount{1, 1, 1};
  GpuCapabilities caps;

  ComputeBuffer* Buffer(int id) const;
  RenderTexture* RWTexture(int id) const;
  // Null when unset or of another kind.
  const std::vector<int>* Ints(int id) const;
  float Float(int id, float fallback = 0.0f) const;
  glm::vec4 Vector(int id, const glm::vec4& fallback = glm::vec4(0.0f)) const;
  glm::mat4 Matrix(int id, const glm::mat4& fallback = glm::mat4(1.0f)) const;
  const std::vector<glm::vec4>* VectorArray(int id) const;
  // A global texture of the device (read only), or null.
  Texture* GlobalTexture(int id) const;

  const std::unordered_map<int, ComputeValue>* values = nullptr;
  const std::unordered_map<int, ComputeBuffer*>* buffers = nullptr;
  const std::unordered_map<int, RenderTexture*>* textures = nullptr;
  const ShaderPropertyBlock* globals = nullptr;
};

// Runs the threads of one group: ids are the group's (x, y, z).
using ComputeProgram = std::function<void(const ComputeContext&, const glm::uvec3& groupId)>;

struct ComputeKernel {
  std::string name;
  glm::uvec3 threadGroupSize{8, 8, 1};
  // Property names that must be bound for a dispatch: buffers, random-write textures.
  std::vector<std::string> buffers;
  std::vector<std::string> rwTextures;
  ComputeProgram program;
};

class ComputeShader final : public Object {
 public:
  explicit ComputeShader(std::string name) : Object(std::move(name)) {}

  // Returns the kernel's index.
  int AddKernel(ComputeKernel kernel);
  int KernelCount() const { return static_cast<int>(m_Kernels.size()); }
  // -1 when the shader has no kernel of that name.
  int FindKernel(std::string_view name) const;
  bool HasKernel(std::string_view name) const { return FindKernel(name) >= 0; }
  // ArgumentException for an index the shader does not have.
  const ComputeKernel& Kernel(int index) const;

  // Parameter state (what command buffers set when they run).
  void SetValue(int id, ComputeValue value) { m_Values[id] = std::move(value); }
  void SetBuffer(int kernel, int id, ComputeBuffer* buffer);
  void SetTexture(int kernel, int id, RenderTexture* texture);
  const std::unordered_map<int, ComputeValue>& Values() const { return m_Values; }
  // The kernel's bindings; destroyed textures and released buffers read as missing.
  std::unordered_map<int, ComputeBuffer*> Buffers(int kernel) const;
  std::unordered_map<int, RenderTexture*> Textures(int kernel) const;

  // The registered compute shader of that name, or null.
  static std::shared_ptr<ComputeShader> Find(std::string_view name);

 private:
  struct Bindings {
    std::unordered_map<int, Ref<ComputeBuffer>> buffers;
    std::unordered_map<int, Ref<RenderTexture>> textures;
  };
  std::vector<ComputeKernel> m_Kernels;
  std::vector<Bindings> m_Bindings;
  std::unordered_map<int, ComputeValue> m_Values;
};

// Process-wide registry of compute shaders by name; main thread.
class ComputeShaderLibrary {
 public:
  static ComputeShaderLibrary& Global();
  // Replaces one of the same name.
  void Register(std::shared_ptr<ComputeShader> shader);
  std::shared_ptr<ComputeShader> Find(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<ComputeShader>, std::less<>> m_Shaders;
};

// A graphics fence: made by a command buffer, passed when the device runs that command, waited on
// later in the same or a later buffer. Waiting on a fence the device has not passed is refused.
enum class GraphicsFenceType : std::int32_t {
  AsyncQueueSynchronisation = 0,
  CPUSynchronisation = 1
};
enum class SynchronisationStageFlags : std::int32_t {
  VertexProcessing = 1,
  PixelProcessing = 2,
  ComputeProcessing = 4,
  AllGPUOperations = 7,
};

struct GraphicsFence {
  int id = 0;  // 0: never made
  GraphicsFenceType fenceType = GraphicsFenceType::AsyncQueueSynchronisation;
  SynchronisationStageFlags stage = SynchronisationStageFlags::AllGPUOperations;
};

}  // namespace engine
