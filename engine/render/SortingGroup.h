// Sorts the renderers below it as one unit, at its own sorting layer and order.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class SortingGroup : public Behaviour {
 public:
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  int SortingLayerID() const { return m_SortingLayerID; }
  void SetSortingLayerID(int id) { m_SortingLayerID = id; }

  static void DescribeFields(FieldTable<SortingGroup>& f) {
    f.Field("m_SortingOrder", &SortingGroup::m_SortingOrder);
    f.Field("m_SortingLayerID", &SortingGroup::m_SortingLayerID);
  }

 private:
  int m_SortingOrder = 0;
  int m_SortingLayerID = 0;
};

}  // namespace engine
