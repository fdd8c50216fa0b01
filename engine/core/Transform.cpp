/*
 * Keeps the transform hierarchy and derives world values from local ones. Setters store a local
 * value and mark the node and its subtree dirty; the world matrix is rebuilt on the next read,
 * parents first. Rotation and scale are not cached but combined up the parent chain on each call.
 * World setters convert into the parent's space and go through the local setters. SetParent does
 * the full move with lifecycle calls, while AttachChild and DetachFromParent edit only the links.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount())
    throw IndexOutOfRangeException("Transform child out of bounds");
  return m_Children[static_cast<size_t>(index)];
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->m_Parent) t = t->m_Parent;
  return *t;
}

int Transform::GetSiblingIndex() const {
  if (!m_Parent) return GetGameObject().RootIndex();
  auto& siblings = m_Parent->m_Children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!m_Parent) return GetGameObject().SetRootIndex(index);
  auto& siblings = m_Parent->m_Children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  // The clamp uses the size after removal, so the index is the final position: in A, B, C, moving
  // A to 2 leaves B, C and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

// The huge index relies on the clamp in SetSiblingIndex to land at the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself, which lets SetParent reject self-parenting with the
// same test.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->m_Parent)
    if (t == &ancestor) return true;
  return false;
}

// An empty path returns this transform. The first child with a matching name is taken and there is
// no backtracking: for "a/b" with two children named a, only the first is searched for b.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so "a//b" and "/a/b" both act as "a/b".
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->m_Children)
      if (child->GetGameObject().Name() == name) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

void Transform::MarkDirty() {
  // A clean node has clean ancestors, so a dirty node's subtree is dirty already.
  if (m_Dirty) return;
  m_Dirty = true;
  for (Transform* child : m_Children) child->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  m_LocalPosition = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  // Building the matrix from the quaternion assumes unit length, so the input is normalized here.
  m_LocalRotation = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  m_LocalScale = s;
  MarkDirty();
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(m_LocalRotation); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

const glm::mat4& Transform::LocalToWorldMatrix() const {
  if (m_Dirty) {
    // Scale acts first, then rotation, then translation: with scale 2 and position 5 on x, a local
    // x of 1 becomes 7.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) *
                      glm::mat4_cast(m_LocalRotation) * glm::scale(glm::mat4(1.0f), m_LocalScale);
    // Asking the parent for its matrix cleans all ancestors before this node is marked clean,
    // which keeps the invariant that MarkDirty's early return depends on.
    m_LocalToWorld = m_Parent ? m_Parent->LocalToWorldMatrix() * local : local;
    m_Dirty = false;
  }
  return m_LocalToWorld;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

// The fourth column of the matrix holds the translation.
glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(p) : p);
}

glm::quat Transform::Rotation() const {
  // Composing quaternions, rather than taking the world matrix apart, keeps scale out of the
  // result.
  return m_Parent ? m_Parent->Rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(m_Parent ? glm::inverse(m_Parent->Rotation()) * q : q);
}

glm::vec3 Transform::LossyScale() const {
  // A product per axis that ignores rotation, so it is only approximate when a rotated child sits
  // under an unevenly scaled parent.
  return m_Parent ? m_Parent->LossyScale() * m_LocalScale : m_LocalScale;
}

glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }

glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }

glm::quat Transform::Euler(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

// The angles describe the same rotation but need not be the ones given to Euler(): x = 100, y = 0,
// z = 0 comes back as about 80, 180, 180, because asin yields x only between -90 and 90 before
// wrapping.
glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]
  float sx = -m[2][1];
  // Rounding can push the value slightly past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told apart, so
    // z is fixed at 0 and y takes the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    // fmod keeps the sign of its input, so -30 stays -30 and needs 360 added to become 330.
    float d = std::fmod(deg, 360.0f);
    return d < 0 ? d + 360.0f : d;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

void Transform::AttachChild(Transform* child, int index) {
  child->m_Parent = this;
  if (index < 0 || index > ChildCount())
    m_Children.push_back(child);
  else
    m_Children.insert(m_Children.begin() + index, child);
  // Clearing the flag keeps MarkDirty from returning early, so the child is marked again under its
  // new parent.
  child->m_Dirty = false;
  child->MarkDirty();
}

// Leaves the transform without a parent but adds it to no scene's root list; that is up to the
// caller.
void Transform::DetachFromParent() {
  if (!m_Parent) return;
  auto& siblings = m_Parent->m_Children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  m_Parent = nullptr;
  m_Dirty = false;
  MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Setting the current parent again changes nothing, not even the sibling order.
  if (parent == m_Parent) return;
  ENGINE_ASSERT(!parent || !parent->IsChildOf(*this),
                "a transform cannot become its own descendant");
  // The world pose and the active state must be read before Reparent, since both depend on the old
  // parent chain.
  glm::vec3 worldPos = Position();
  glm::quat worldRot = Rotation();
  glm::vec3 worldScale = LossyScale();
  ObjectLifecycle& runner = Engine::Current().Objects();
  bool wasActive = GetGameObject().ActiveInHierarchy();
  runner.Reparent(GetGameObject(), parent ? &parent->GetGameObject() : nullptr);
  if (worldPositionStays) {
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(worldPos) : worldPos;
    m_LocalRotation = m_Parent ? glm::inverse(m_Parent->Rotation()) * worldRot : worldRot;
    glm::vec3 parentScale = m_Parent ? m_Parent->LossyScale() : glm::vec3(1.0f);
    // Dividing by the parent's scale keeps the world scale: world 1 under a parent of 2 gives
    // local 0.5. An axis where the parent's scale is zero gets 0 instead of a division by zero.
    m_LocalScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                             parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                             parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
    m_Dirty = false;
    MarkDirty();
  }
  // Runs last, so code called by the lifecycle sees the final parent and pose.
  runner.AfterReparent(GetGameObject(), wasActive);
}

}  // namespace engine
