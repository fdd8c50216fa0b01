// Scene and template documents: JSON object hierarchies with components by type name.
//
//   {"objects": [{"name": "UI", "active": true, "layer": 5 | "UI", "tag": "MainCamera",
//                 "transform": {"position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees),
//                               "scale": [x, y, z]},
//                 "components": [{"type": "Canvas", "enabled": true, "optional": false,
//                                 "fields": {...}}],
//                 "children": [...]}]}
//
// Every object and component of the document exists (and every reference between them, given as a
// child path from the document's root such as "UI/Canvas/node_btn_layout", is resolved) before the
// first wake call. An unknown component type is an error naming it and the document, unless the
// component is marked "optional"; any error leaves no object of the document behind.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

class Documents {
 public:
  // Objects nest at most this many levels (a root and its descendants): a document nesting deeper
  // is an error, not a walk of its hierarchy that ends the process on a stack overflow.
  static constexpr int kMaxDepth = 128;

  // The document's root objects, under `parent` or as roots of `scene` (the active scene when both
  // are null).
  static std::vector<GameObject*> Instantiate(const Json& document, const std::string& documentName,
                                              Transform* parent = nullptr, Scene* scene = nullptr);
  // A template's first root object.
  static GameObject* InstantiateTemplate(const Json& document, const std::string& documentName,
                                         Transform* parent = nullptr);
};

}  // namespace engine
