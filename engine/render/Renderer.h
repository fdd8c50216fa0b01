// Base of the components that draw something: sorting layer and order, and an enabled flag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class Renderer : public Behaviour {
 public:
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  int SortingLayerID() const { return m_SortingLayerID; }
  void SetSortingLayerID(int id) { m_SortingLayerID = id; }

  template <class T>
  static void DescribeRendererFields(FieldTable<T>& f) {
    f.Field("m_SortingOrder", &T::m_SortingOrder);
    f.Field("m_SortingLayerID", &T::m_SortingLayerID);
  }

 protected:
  int m_SortingOrder = 0;
  int m_SortingLayerID = 0;
};

// Draws a polyline; here only its sorting matters.
class LineRenderer : public Renderer {
 public:
  static void DescribeFields(FieldTable<LineRenderer>& f) { DescribeRendererFields(f); }
};

}  // namespace engine
