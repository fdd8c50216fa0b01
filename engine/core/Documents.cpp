#include "engine/core/Documents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class DocumentReader {
 public:
  DocumentReader(const std::string& documentName) : m_Context(documentName) {}

  std::vector<GameObject*> Read(const Json& document, Transform* parent, Scene* scene) {
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
      Fail("expected an object with an \"objects\" array");
    ObjectLifecycle& lifecycle = Engine::Current().Objects();
    lifecycle.BeginInstantiate();
    try {
      for (const Json& object : document["objects"])
        ReadObject(object, parent ? &parent->GetGameObject() : nullptr, scene, 1);
      m_Context.Resolve([this](const std::string& path) { return FindByPath(path); });
    } catch (const std::exception& e) {
      lifecycle.DiscardInstantiated(m_Roots);
      lifecycle.EndInstantiate({});
      std::string message = e.what();
      if (message.find("document '") == std::string::npos)
        message = "document '" + m_Context.DocumentName() + "': " + message;
      throw JsonException(message);
    }
    lifecycle.EndInstantiate(m_Roots);
    return m_Roots;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw JsonException("document '" + m_Context.DocumentName() + "': " + what);
  }

  GameObject* FindByPath(const std::string& path) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (GameObject* root : m_Roots) {
      if (root->Name() != first) continue;
      if (slash == std::string::npos) return root;
      if (Transform* t = root->GetTransform().Find(path.substr(slash + 1)))
        return &t->GetGameObject();
    }
    return nullptr;
  }

  // `depth` is 1 for the document's roots.
  GameObject* ReadObject(const Json& j, GameObject* parent, Scene* scene, int depth) {
    if (depth > Documents::kMaxDepth)
      Fail("objects nest deeper than " + std::to_string(Documents::kMaxDepth) + " levels");
    if (!j.is_object()) Fail("an object entry is not a JSON object");
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) Fail("an object's \"name\" is not a string");
      name = it->get<std::string>();
    }
    GameObject* go = Engine::Current().Objects().CreateObject(name, parent, scene);
    // Roots are remembered at once, so an error further down discards them.
    if (depth == 1) m_Roots.push_back(go);
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) Fail("object '" + name + "': \"active\" is not a boolean");
      go->m_ActiveSelf = it->get<bool>();
      go->m_ActiveInHierarchy = go->m_ActiveSelf && (parent ? parent->m_ActiveInHierarchy : true);
    }
    if (auto it = j.find("layer"); it != j.end()) {
      int layer = -1;
      // An integer past 32 bits is no layer either, not the layer its low bits name.
      if (it->is_number_integer())
        layer = IntegerValue<int>(*it).value_or(-1);
      else if (it->is_string())
        layer = Engine::Current().Layers().NameToLayer(it->get<std::string>());
      if (layer < 0 || layer > 31) Fail("object '" + name + "': unknown layer");
      go->m_Layer = layer;
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (!it->is_string()) Fail("object '" + name + "': \"tag\" is not a string");
      go->m_Tag = it->get<std::string>();
    }
    if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, go->GetTransform(), name);
    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) Fail("object '" + name + "': \"components\" is not an array");
      for (const Json& c : *it) ReadComponent(c, *go);
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) Fail("object '" + name + "': \"children\" is not an array");
      for (const Json& child : *it) ReadObject(child, go, scene, depth + 1);
    }
    return go;
  }

  void ReadTransform(const Json& j, Transform& t, const std::string& name) {
    if (!j.is_object()) Fail("object '" + name + "': \"transform\" is not an object");
    std::string path = name + ".transform";
    if (auto it = j.find("position"); it != j.end())
      internal::FieldCodec<glm::vec3>::Read(*it, t.m_LocalPosition, nullptr, path + ".position");
    if (auto it = j.find("rotation"); it != j.end()) {
      glm::vec3 euler{0.0f};
      internal::FieldCodec<glm::vec3>::Read(*it, euler, nullptr, path + ".rotation");
      t.m_LocalRotation = Transform::Euler(euler);
    }
    if (auto it = j.find("scale"); it != j.end())
      internal::FieldCodec<glm::vec3>::Read(*it, t.m_LocalScale, nullptr, path + ".scale");
    t.m_Dirty = false;
    t.MarkDirty();
  }

  void ReadComponent(const Json& j, GameObject& go) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
      Fail("object '" + go.Name() + "': a component entry needs a \"type\" string");
    std::string typeName = j["type"].get<std::string>();
    bool optional = j.value("optional", false);
    const ComponentType* type = ComponentRegistry::Global().Find(typeName);
    if (!type) {
      if (optional) return;
      Fail("unknown component type '" + typeName + "'");
    }
    Component* c = go.AddComponent(type->create());
    if (auto it = j.find("enabled"); it != j.end()) {
      if (!it->is_boolean()) Fail("component '" + typeName + "': \"enabled\" is not a boolean");
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->SetEnabled(it->get<bool>());
    }
    if (auto it = j.find("fields"); it != j.end()) type->readFields(*c, *it, m_Context);
  }

  ReadContext m_Context;
  std::vector<GameObject*> m_Roots;
};

std::vector<GameObject*> Documents::Instantiate(const Json& document,
                                                const std::string& documentName, Transform* parent,
                                                Scene* scene) {
  return DocumentReader(documentName).Read(document, parent, scene);
}

GameObject* Documents::InstantiateTemplate(const Json& document, const std::string& documentName,
                                           Transform* parent) {
  std::vector<GameObject*> roots = Instantiate(document, documentName, parent, nullptr);
  if (roots.empty())
    throw JsonException("document '" + documentName + "': the template has no object");
  return roots.front();
}

}  // namespace engine
