#include "engine/render/FrameRecorder.h"

#include <fmt/format.h>

namespace engine {

namespace {
const char* LoadName(RenderBufferLoadAction a) {
  switch (a) {
    case RenderBufferLoadAction::Load:
      return "Load";
    case RenderBufferLoadAction::Clear:
      return "Clear";
    case RenderBufferLoadAction::DontCare:
      return "DontCare";
  }
  return "?";
}
const char* StoreName(RenderBufferStoreAction a) {
  switch (a) {
    case RenderBufferStoreAction::Store:
      return "Store";
    case RenderBufferStoreAction::Resolve:
      return "Resolve";
    case RenderBufferStoreAction::StoreAndResolve:
      return "StoreAndResolve";
    case RenderBufferStoreAction::DontCare:
      return "DontCare";
  }
  return "?";
}
}  // namespace

std::string RecordedCommand::ToString() const {
  if (kind == "SetRenderTarget")
    return fmt::format("SetRenderTarget {}({}/{}) depth {}({}/{})", name, LoadName(colorLoad),
                       StoreName(colorStore), detail, LoadName(depthLoad), StoreName(depthStore));
  if (kind == "SetGlobalFloat") return fmt::format("SetGlobalFloat {} = {}", name, value);
  if (kind == "SetGlobalVector")
    return fmt::format("SetGlobalVector {} = ({}, {}, {}, {})", name, vector.x, vector.y, vector.z,
                       vector.w);
  if (kind == "Clear")
    return fmt::format("Clear {} ({}, {}, {}, {})", detail, vector.r, vector.g, vector.b, vector.a);
  if (kind == "Draw" || kind == "DrawMesh" || kind == "DrawProcedural")
    return fmt::format("{} {} pass {} material {}", kind, name, detail, material);
  if (kind == "Blit") return fmt::format("Blit {} -> {} material {}", name, detail, material);
  if (detail.empty()) return kind + " " + name;
  return kind + " " + name + " " + detail;
}

std::vector<const RecordedCommand*> CameraRecord::Find(std::string_view kind,
                                                       std::string_view name) const {
  std::vector<const RecordedCommand*> out;
  for (auto& c : commands)
    if (c.kind == kind && (name.empty() || c.name == name)) out.push_back(&c);
  return out;
}

int CameraRecord::IndexOf(std::string_view kind, std::string_view name, int from) const {
  for (int i = std::max(0, from); i < static_cast<int>(commands.size()); ++i) {
    const auto& c = commands[static_cast<size_t>(i)];
    if (c.kind == kind && (name.empty() || c.name == name)) return i;
  }
  return -1;
}

std::string CameraRecord::ToString() const {
  std::string out = "camera " + camera + "\n";
  for (auto& c : commands) out += "  " + c.ToString() + "\n";
  return out;
}

const CameraRecord* FrameRecord::Camera(std::string_view name) const {
  for (auto& c : cameras)
    if (c.camera == name) return &c;
  return nullptr;
}

void FrameRecorder::BeginFrame(int frame) {
  if (!m_Enabled) return;
  m_Frames.push_back(FrameRecord{frame, {}});
  while (m_Frames.size() > kKeptFrames) m_Frames.pop_front();
}

void FrameRecorder::BeginCamera(std::string camera) {
  if (!m_Enabled) return;
  if (m_Frames.empty()) m_Frames.push_back(FrameRecord{});
  m_Frames.back().cameras.push_back(CameraRecord{std::move(camera), {}});
  m_InCamera = true;
}

void FrameRecorder::Add(RecordedCommand command) {
  if (!Recording()) return;
  m_Frames.back().cameras.back().commands.push_back(std::move(command));
}

const FrameRecord& FrameRecorder::LastFrame() const {
  static const FrameRecord kEmpty;
  return m_Frames.empty() ? kEmpty : m_Frames.back();
}

}  // namespace engine
