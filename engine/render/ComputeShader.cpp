/*
 * Holds the state a compute dispatch works on: word buffers, tagged parameter values, and shaders
 * with their kernels and bindings. Values are stored per shader and bindings per kernel; Buffers
 * and Textures turn the weak bindings into plain pointer maps, the form in which a ComputeContext
 * takes them. A kernel then looks everything up by id through that context, where a missing entry
 * gives null or the caller's fallback instead of an exception.
 */
#include "engine/render/ComputeShader.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/render/Texture.h"

namespace engine {

// Both checks come before the counters are raised, since a constructor that throws never reaches
// the destructor that would lower s_Live again. The size is widened before multiplying; 10
// elements of 16 bytes give 10 * 4 = 40 words, all zero.
ComputeBuffer::ComputeBuffer(int count, int stride)
    : Object("ComputeBuffer"), m_Count(count), m_Stride(stride) {
  if (count <= 0) throw ArgumentException("a compute buffer needs a count above 0");
  if (stride <= 0 || stride % 4 != 0)
    throw ArgumentException("a compute buffer's stride must be a positive multiple of 4");
  m_Words.assign(static_cast<size_t>(count) * static_cast<size_t>(stride / 4), 0u);
  ++s_Live;
  ++s_Created;
}

ComputeBuffer::~ComputeBuffer() { Release(); }

// Runs at most once in effect: the destructor calls it again after an explicit release, and the
// flag keeps s_Live from dropping twice.
void ComputeBuffer::Release() {
  if (m_Released) return;
  m_Released = true;
  EndLifetime();
  m_Words.clear();
  // Clearing alone would keep the vector's capacity, so this asks for the memory itself to be
  // given back.
  m_Words.shrink_to_fit();
  --s_Live;
}

void ComputeBuffer::Fill(std::uint32_t value) { std::fill(m_Words.begin(), m_Words.end(), value); }

std::uint32_t ComputeBuffer::InterlockedMin(size_t index, std::uint32_t value) {
  std::atomic_ref<std::uint32_t> word(m_Words[index]);
  std::uint32_t old = word.load(std::memory_order_relaxed);
  // A failed exchange reloads old with the word's current value, so the test is repeated against
  // it. With the word at 9 and value 5, the word becomes 5 and 9 is returned; if another worker
  // stores 3 first, the loop ends and returns 3. Relaxed order makes only this word atomic and
  // orders no other memory.
  while (value < old && !word.compare_exchange_weak(old, value, std::memory_order_relaxed)) {
  }
  return old;
}

ComputeBuffer* ComputeContext::Buffer(int id) const {
  if (!buffers) return nullptr;
  auto it = buffers->find(id);
  return it == buffers->end() ? nullptr : it->second;
}

RenderTexture* ComputeContext::RWTexture(int id) const {
  if (!textures) return nullptr;
  auto it = textures->find(id);
  return it == textures->end() ? nullptr : it->second;
}

ComputeValue ComputeValue::Of(std::vector<int> v) {
  ComputeValue out;
  out.kind = Kind::Ints;
  out.ints = std::move(v);
  return out;
}
ComputeValue ComputeValue::Of(float v) {
  ComputeValue out;
  out.kind = Kind::Float;
  out.scalar = v;
  return out;
}
ComputeValue ComputeValue::Of(const glm::vec4& v) {
  ComputeValue out;
  out.kind = Kind::Vector;
  out.vectors = {v};
  return out;
}
ComputeValue ComputeValue::Of(const glm::mat4& v) {
  ComputeValue out;
  out.kind = Kind::Matrix;
  out.matrix = v;
  return out;
}
ComputeValue ComputeValue::Of(std::vector<glm::vec4> v) {
  ComputeValue out;
  out.kind = Kind::VectorArray;
  out.vectors = std::move(v);
  return out;
}

namespace {
// A value of another kind counts as missing, so a getter never reads a member that its kind did
// not fill. Vector relies on this when it takes vectors[0]: an empty vector array has a different
// kind and is turned away here.
const ComputeValue* ValueOf(const std::unordered_map<int, ComputeValue>* values, int id,
                            ComputeValue::Kind kind) {
  if (!values) return nullptr;
  auto it = values->find(id);
  return it == values->end() || it->second.kind != kind ? nullptr : &it->second;
}
}  // namespace

const std::vector<int>* ComputeContext::Ints(int id) const {
  const ComputeValue* v = ValueOf(values, id, ComputeValue::Kind::Ints);
  return v ? &v->ints : nullptr;
}
float ComputeContext::Float(int id, float fallback) const {
  const ComputeValue* v = ValueOf(values, id, ComputeValue::Kind::Float);
  return v ? v->scalar : fallback;
}
glm::vec4 ComputeContext::Vector(int id, const glm::vec4& fallback) const {
  const ComputeValue* v = ValueOf(values, id, ComputeValue::Kind::Vector);
  return v ? v->vectors[0] : fallback;
}
glm::mat4 ComputeContext::Matrix(int id, const glm::mat4& fallback) const {
  const ComputeValue* v = ValueOf(values, id, ComputeValue::Kind::Matrix);
  return v ? v->matrix : fallback;
}
const std::vector<glm::vec4>* ComputeContext::VectorArray(int id) const {
  const ComputeValue* v = ValueOf(values, id, ComputeValue::Kind::VectorArray);
  return v ? &v->vectors : nullptr;
}
Texture* ComputeContext::GlobalTexture(int id) const {
  return globals ? globals->GetTexture(id) : nullptr;
}

// Kernels and bindings grow together, so one index serves both lists.
int ComputeShader::AddKernel(ComputeKernel kernel) {
  m_Kernels.push_back(std::move(kernel));
  m_Bindings.emplace_back();
  return KernelCount() - 1;
}

// With duplicate names the kernel added first wins.
int ComputeShader::FindKernel(std::string_view name) const {
  for (size_t i = 0; i < m_Kernels.size(); ++i)
    if (m_Kernels[i].name == name) return static_cast<int>(i);
  return -1;
}

const ComputeKernel& ComputeShader::Kernel(int index) const {
  if (index < 0 || index >= KernelCount())
    throw ArgumentException("kernel index " + std::to_string(index) + " is not a kernel of '" +
                            Name() + "'");
  return m_Kernels[static_cast<size_t>(index)];
}

void ComputeShader::SetBuffer(int kernel, int id, ComputeBuffer* buffer) {
  // Called only for its range check, which throws before the index reaches m_Bindings.
  Kernel(kernel);
  m_Bindings[static_cast<size_t>(kernel)].buffers[id] = buffer;
}

void ComputeShader::SetTexture(int kernel, int id, RenderTexture* texture) {
  Kernel(kernel);
  m_Bindings[static_cast<size_t>(kernel)].textures[id] = texture;
}

// Builds a new map on each call and leaves out bindings whose object is gone, so the pointers are
// good only while those buffers live.
std::unordered_map<int, ComputeBuffer*> ComputeShader::Buffers(int kernel) const {
  Kernel(kernel);
  std::unordered_map<int, ComputeBuffer*> out;
  for (auto& [id, b] : m_Bindings[static_cast<size_t>(kernel)].buffers)
    if (ComputeBuffer* p = b.Get()) out[id] = p;
  return out;
}

std::unordered_map<int, RenderTexture*> ComputeShader::Textures(int kernel) const {
  Kernel(kernel);
  std::unordered_map<int, RenderTexture*> out;
  for (auto& [id, t] : m_Bindings[static_cast<size_t>(kernel)].textures)
    if (RenderTexture* p = t.Get()) out[id] = p;
  return out;
}

std::shared_ptr<ComputeShader> ComputeShader::Find(std::string_view name) {
  return ComputeShaderLibrary::Global().Find(name);
}

ComputeShaderLibrary& ComputeShaderLibrary::Global() {
  // Constructed on the first call, so it is ready even when another static's initialiser registers
  // a shader.
  static ComputeShaderLibrary s_Library;
  return s_Library;
}

// The shader must not be null, as its name is read here. Replacing an entry drops only the
// library's share; holders of the old shader keep it.
void ComputeShaderLibrary::Register(std::shared_ptr<ComputeShader> shader) {
  std::string name = shader->Name();
  m_Shaders[name] = std::move(shader);
}

std::shared_ptr<ComputeShader> ComputeShaderLibrary::Find(std::string_view name) const {
  auto it = m_Shaders.find(name);
  return it == m_Shaders.end() ? nullptr : it->second;
}

}  // namespace engine
