// Dialog units: the dialog's layout is given in units of its font, a quarter
// of the average character width across and an eighth of the character
// height down, so the dialog keeps its proportions with any system font.
// The base unit is measured once from the font of the widget given.
#ifndef ZT_FEEDBACK_DIALOG_UNITS_H_
#define ZT_FEEDBACK_DIALOG_UNITS_H_

#include <gtk/gtk.h>

namespace zt {

class DialogUnits {
 public:
  // Measures the font `widget` draws its text with.
  static DialogUnits Measure(GtkWidget* widget);

  DialogUnits(int baseX, int baseY) : m_nBaseX(baseX), m_nBaseY(baseY) {}

  // Pixels for a horizontal or vertical distance in dialog units, rounded
  // to the nearest pixel.
  int X(int units) const { return (units * m_nBaseX + 2) / 4; }
  int Y(int units) const { return (units * m_nBaseY + 4) / 8; }

 private:
  int m_nBaseX;
  int m_nBaseY;
};

}  // namespace zt

#endif  // ZT_FEEDBACK_DIALOG_UNITS_H_
