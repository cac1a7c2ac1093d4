/*
 * Draws a progress bar as a label whose foreground image covers the part of the control that
 * matches the value. Setters store numbers as given and ask for a repaint; range checks wait until
 * the filled rectangle is computed for painting.
 */
#include "ui/toolkit/controls/progress_ui.h"

#include <cstdio>

#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

CProgressUI::CProgressUI() { m_textStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }

std::string_view CProgressUI::GetClass() const { return "ProgressUI"; }

void* CProgressUI::GetInterface(std::string_view name) {
  if (name == "Progress") return this;
  return CLabelUI::GetInterface(name);
}

bool CProgressUI::IsHorizontal() const { return m_horizontal; }
void CProgressUI::SetHorizontal(bool horizontal) {
  if (m_horizontal == horizontal) return;
  m_horizontal = horizontal;
  Invalidate();
}
bool CProgressUI::IsStretchForeImage() const { return m_stretchForeImage; }
void CProgressUI::SetStretchForeImage(bool stretch) {
  m_stretchForeImage = stretch;
  Invalidate();
}
int CProgressUI::GetMinValue() const { return m_min; }
void CProgressUI::SetMinValue(int min) {
  m_min = min;
  Invalidate();
}
int CProgressUI::GetMaxValue() const { return m_max; }
void CProgressUI::SetMaxValue(int max) {
  m_max = max;
  Invalidate();
}
int CProgressUI::GetValue() const { return m_value; }
// Not clamped to the range here, so value, min and max can be set in any order.
void CProgressUI::SetValue(int value) {
  if (value == m_value) return;
  m_value = value;
  Invalidate();
}
std::string CProgressUI::GetForeImage() const { return m_foreImage; }
void CProgressUI::SetForeImage(std::string_view image) {
  if (m_foreImage == image) return;
  m_foreImage = image;
  Invalidate();
}

void CProgressUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "foreimage") {
    SetForeImage(value);
  } else if (name == "hor") {
    SetHorizontal(ParseBool(value));
  } else if (name == "min") {
    SetMinValue(ParseInt(value));
  } else if (name == "max") {
    SetMaxValue(ParseInt(value));
  } else if (name == "value") {
    SetValue(ParseInt(value));
  } else if (name == "isstretchfore") {
    SetStretchForeImage(ParseBool(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// Coordinates are relative to the control. For 25 in a range of 0 to 100, a 200 wide horizontal
// bar fills 0 to 50, and a 200 high vertical one fills 150 to 200, growing upward from the bottom.
RECT CProgressUI::ForeRect() const {
  // The 64-bit type keeps max - min and the products below from overflowing int.
  const long long min = m_min;
  long long max = m_max;
  // Avoids division by zero for an empty or reversed range: with min and max both 5, a value of 5
  // gives an empty bar and 6 a full one.
  if (max <= min) max = min + 1;
  long long value = m_value;
  if (value < min) value = min;
  if (value > max) value = max;
  const long long width = m_itemRect.right - m_itemRect.left;
  const long long height = m_itemRect.bottom - m_itemRect.top;
  if (m_horizontal) {
    return RECT{0, 0, static_cast<int>((value - min) * width / (max - min)),
                static_cast<int>(height)};
  }
  return RECT{0, static_cast<int>(height - (value - min) * height / (max - min)),
              static_cast<int>(width), static_cast<int>(height)};
}

void CProgressUI::PaintStatusImage(CRenderContext& ctx) {
  if (m_foreImage.empty()) return;
  const RECT fore = ForeRect();
  if (fore.IsEmpty()) return;
  // Large enough for eight integers of 11 characters each plus 23 of fixed text.
  char modify[160];
  if (m_stretchForeImage) {
    std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d'", fore.left, fore.top, fore.right,
                  fore.bottom);
  } else {
    // Unstretched: the image keeps its scale and is cut at the value.
    std::snprintf(modify, sizeof modify, "dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", fore.left,
                  fore.top, fore.right, fore.bottom, fore.left, fore.top, fore.right, fore.bottom);
  }
  // An image that fails to draw is forgotten, so later paints skip it until a new one is set.
  if (!DrawImage(ctx, m_foreImage, modify)) m_foreImage.clear();
}

}  // namespace zt
