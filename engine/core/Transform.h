// The transform of a game object: its place in the hierarchy and its local position, rotation and
// scale. Conventions: left-handed, y up, forward +z, right +x; matrices are column-major (glm);
// Euler angles are degrees applied z, then x, then y. World values are computed from the parent
// chain and cached until something above changes.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;

  Transform* Parent() const { return m_Parent; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& Root();
  int ChildCount() const { return static_cast<int>(m_Children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return m_Children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;
  // A child path such as "node_btn_layout/btn_cancel": direct children by name, inactive included.
  Transform* Find(std::string_view path) const;

  const glm::vec3& LocalPosition() const { return m_LocalPosition; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& LocalRotation() const { return m_LocalRotation; }
  void SetLocalRotation(const glm::quat& q);
  const glm::vec3& LocalScale() const { return m_LocalScale; }
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 LossyScale() const;
  glm::vec3 EulerAngles() const;

  const glm::mat4& LocalToWorldMatrix() const;
  glm::mat4 WorldToLocalMatrix() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  glm::vec3 Forward() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;

  // Rotation of the engine's Euler convention (degrees, z then x then y).
  static glm::quat Euler(const glm::vec3& degrees);
  static glm::vec3 ToEuler(const glm::quat& q);

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class DocumentReader;
  friend class ObjectLifecycle;
  void MarkDirty();
  // Hierarchy edits without lifecycle calls (document reading, destruction).
  void AttachChild(Transform* child, int index = -1);
  void DetachFromParent();

  Transform* m_Parent = nullptr;
  std::vector<Transform*> m_Children;
  glm::vec3 m_LocalPosition{0.0f};
  glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_LocalScale{1.0f};
  mutable glm::mat4 m_LocalToWorld{1.0f};
  mutable bool m_Dirty = true;
};

}  // namespace engine
