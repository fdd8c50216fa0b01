// A text label: its content and colour (and a font size for layouts that care). The loading
// screen's status line, speed label and version line, and the dialogs' texts, are texts.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text final : public Graphic {
 public:
  const std::string& GetText() const { return m_Text; }
  void SetText(std::string text) { m_Text = std::move(text); }
  int FontSize() const { return m_FontSize; }
  void SetFontSize(int size) { m_FontSize = size; }

  static void DescribeFields(FieldTable<Text>& f) {
    DescribeGraphicFields(f);
    f.Field("m_Text", &Text::m_Text);
    f.Field("m_FontSize", &Text::m_FontSize);
  }

 private:
  std::string m_Text;
  int m_FontSize = 14;
};

}  // namespace engine
