/*
 * Checks how JSON documents turn into game objects with a hierarchy, layers, transforms, component
 * fields and references. The Label component receives the fields and notes in Awake what its
 * references pointed at, so a test can tell whether they were resolved before waking. Text goes
 * through ParseJson and then to Documents, whose errors have to name the document and leave the
 * object count unchanged. Generated documents probe both sides of the depth limit.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Documents.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Carries one field of each kind the tests need: text, a number, a reference to an object, a
// reference to a component and a list of references.
class Label : public Behaviour {
 public:
  std::string m_Text;
  int m_Size = 12;
  Ref<GameObject> m_Target;
  Ref<Label> m_Peer;
  std::vector<Ref<GameObject>> m_Items;
  // What the references pointed at when the component woke.
  std::string seenAtWake;

  static void DescribeFields(FieldTable<Label>& f) {
    // The former name lets a document that still says "text" fill m_Text. In kTemplate the root
    // uses the old key and Panel the new one, so both routes are covered.
    f.Field("m_Text", &Label::m_Text).FormerName("text");
    f.Field("m_Size", &Label::m_Size);
    f.Field("m_Target", &Label::m_Target);
    f.Field("m_Peer", &Label::m_Peer);
    f.Field("m_Items", &Label::m_Items);
  }
  void Awake() override {
    seenAtWake = m_Target ? m_Target->Name() : "-";
    // Reading the peer's text needs the peer's fields to be filled already, although the peer sits
    // on an inactive child that has not woken itself.
    if (m_Peer) seenAtWake += "+" + m_Peer->m_Text;
  }
};

class DocumentTest : public testing_support::EngineTest {
 protected:
  // Has to come before any document that names "Label" is instantiated, because an unregistered
  // type is an error.
  DocumentTest() { ComponentRegistry::Global().Register<Label>("Label"); }
};

// Reference paths begin with the template's own root name, "Loading", even though the test puts
// that root under another object. Panel starts inactive so that its Label's wake can be seen
// separately.
const char* kTemplate = R"({
  "objects": [{
    "name": "Loading", "layer": "UI",
    "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
    "components": [{"type": "Label", "fields": {
        "text": "root", "m_Target": "Loading/Panel/Button", "m_Peer": "Loading/Panel",
        "m_Items": ["Loading/Panel", "Loading/Panel/Button"]}}],
    "children": [{
      "name": "Panel", "active": false,
      "components": [{"type": "Label", "fields": {"m_Text": "panel", "m_Size": 30}}],
      "children": [{"name": "Button"}]
    }]
  }]
})";

// `depth` objects, each the only child of the one before.
std::string NestedDocument(int depth) {
  std::string document = R"({"objects": [)";
  // Opens depth - 1 wrapping objects around one leaf, and the second loop closes as many. A depth
  // of 3 gives two "n" objects and the leaf; a depth of 1 skips both loops.
  for (int i = 1; i < depth; ++i) document += R"({"name": "n", "children": [)";
  document += R"({"name": "leaf"})";
  for (int i = 1; i < depth; ++i) document += "]}";
  return document + "]}";
}

}  // namespace

TEST_F(DocumentTest, TemplateInstantiatesWithFieldsAndResolvedReferences) {
  GameObject* ui = GameObject::Create("UI");
  GameObject* root = Documents::InstantiateTemplate(ParseJson(kTemplate), "HotUpdate/Loading",
                                                    &ui->GetTransform());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTransform().Parent(), &ui->GetTransform());
  // The template gives the layer by name, "UI", and the object holds its number.
  EXPECT_EQ(root->Layer(), 5);
  EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
  auto* label = root->GetComponent<Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->m_Text, "root");  // through the former name
  // Every reference was resolved before the first wake call.
  EXPECT_EQ(label->seenAtWake, "Button+panel");
  ASSERT_EQ(label->m_Items.size(), 2u);
  ASSERT_TRUE(label->m_Items[1]);
  EXPECT_EQ(label->m_Items[1]->Name(), "Button");

  Transform* panel = root->GetTransform().Find("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->GetGameObject().ActiveInHierarchy());
  auto* panelLabel = panel->GetGameObject().GetComponent<Label>();
  ASSERT_NE(panelLabel, nullptr);
  EXPECT_EQ(panelLabel->m_Size, 30);
  EXPECT_FALSE(panelLabel->HasAwoken());  // inactive: wakes when first activated
  // Activation wakes the component within the call, so no frame has to run before the next check.
  panel->GetGameObject().SetActive(true);
  EXPECT_TRUE(panelLabel->HasAwoken());
}

TEST_F(DocumentTest, ErrorsNameTheDocumentAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::string document;
    const char* fragment;
  };
  // Each fragment is a part of the expected message. The layer 4294967297 is 2^32 + 1: cut to 32
  // bits it would become 1 and could pass for a real layer, so the range has to be checked before
  // narrowing.
  const Case cases[] = {
      {"unknown type", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "unknown component type 'Nope'"},
      {"wrong field type",
       R"({"objects": [{"name": "a", "components": [{"type": "Label", "fields": {"m_Size": "big"}}]}]})",
       "field 'm_Size': expected an integer, got string"},
      {"missing reference",
       R"({"objects": [{"name": "a", "components": [{"type": "Label", "fields": {"m_Target": "a/none"}}]}]})",
       "no object at 'a/none'"},
      {"reference without the component",
       R"({"objects": [{"name": "a", "components": [{"type": "Label", "fields": {"m_Peer": "b"}}]}, {"name": "b"}]})",
       "'b' has no component"},
      {"not a document", R"([1, 2])", "\"objects\""},
      {"a layer past 32 bits", R"({"objects": [{"name": "a", "layer": 4294967297}]})",
       "unknown layer"},
      {"objects nested one level too deep", NestedDocument(Documents::kMaxDepth + 1),
       "nest deeper than 128 levels"},
      {"objects nested 20000 levels", NestedDocument(20000), "nest deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing with the count taken here means that objects built before the error was found must
    // be gone again as well.
    size_t before = Eng().Objects().ObjectCount();
    try {
      Documents::Instantiate(ParseJson(c.document), "doc.json");
      ADD_FAILURE() << "expected an error";
    } catch (const JsonException& e) {
      EXPECT_NE(std::string(e.what()).find("document 'doc.json'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
    EXPECT_EQ(Eng().Objects().ObjectCount(), before);
  }
}

TEST_F(DocumentTest, ObjectsNestUpToTheDepthLimit) {
  auto roots = Documents::Instantiate(ParseJson(NestedDocument(Documents::kMaxDepth)), "doc.json");
  ASSERT_EQ(roots.size(), 1u);
  int depth = 1;
  // Follows the first child down to the leaf. The count starts at 1 for the root, so 128 nested
  // objects take 127 steps.
  for (Transform* t = &roots[0]->GetTransform(); t->ChildCount() > 0; t = t->GetChild(0)) ++depth;
  EXPECT_EQ(depth, Documents::kMaxDepth);
}

TEST_F(DocumentTest, OptionalUnknownComponentsAreSkipped) {
  // The same unknown type fails the whole document in the error cases above; "optional" turns that
  // failure into a skip.
  auto roots = Documents::Instantiate(
      ParseJson(
          R"({"objects": [{"name": "a", "components": [{"type": "Nope", "optional": true}]}]})"),
      "doc.json");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0]->Components().size(), 1u);  // the transform only
}
