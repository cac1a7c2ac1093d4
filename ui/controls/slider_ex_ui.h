// CSliderExUI: a horizontal slider with two thumbs that selects a range
// [leftValue, rightValue] of the slider's minimum..maximum, never narrower
// than minGap. The value of the base is kept equal to rightValue -
// leftValue. The right thumb uses the base thumb images, the left thumb its
// own ("thumbimage1", "thumbhotimage1", "thumbpushedimage1"; the base thumb
// image when it has none). A press on a thumb makes it the active thumb and
// starts a drag; the release places the active thumb (also after a press on
// the track, so a click moves the active thumb there) and sends
// "valuechanged"; the wheel moves the active thumb by the change step. The
// fore image shows the selected range.
//
// A press on a thumb also gives the slider the keyboard focus on that
// thumb (outlined while focused): the arrow keys move it by one unit,
// PageUp and PageDown by the change step or a tenth of the range, whichever
// is more, Home and End as far as it goes, Space switches to the other thumb; each move that
// changes a value sends "valuechanged".
#pragma once

#include <string>

#include "ui/toolkit/controls/slider_ui.h"

namespace zt {

class CSliderExUI : public CSliderUI {
 public:
  enum Thumb { kLeftThumb = 0, kRightThumb = 1 };

  CSliderExUI() = default;

  std::string_view GetClass() const override;  // "SliderExUI"
  void* GetInterface(std::string_view name) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(CRenderContext& ctx) override;

  int GetLeftValue() const { return leftValue; }
  void SetLeftValue(int value);
  int GetRightValue() const { return rightValue; }
  void SetRightValue(int value);
  int GetMinGap() const { return minGap; }
  void SetMinGap(int gap) { minGap = gap; }
  int GetActiveThumb() const { return activeThumb; }
  UINT GetButtonState() const { return m_buttonState; }
  UINT GetControlFlags() const override;

  // Thumb rectangles in client coordinates (empty for a vertical slider).
  RECT GetLeftThumbRect() const;
  RECT GetRightThumbRect() const;

  std::string GetLeftThumbImage() const { return thumbImage1; }

 private:
  RECT ThumbRectAt(int position) const;
  // The value a pointer at horizontal position x stands for.
  int PositionFromX(int x) const;
  // Places the active thumb at x.
  void PlaceActiveThumb(int x);
  void OnWheel(const TEventUI& event);
  // Moves the active thumb by `delta` within its limits; false when it did
  // not move.
  bool MoveActiveThumb(long long delta);
  bool OnKey(unsigned int key);
  // Draws `image` with `modify`; a failed image is emptied.
  void DrawThumb(CRenderContext& ctx, std::string& image, const std::string& modify);

  int leftValue = 0;
  int rightValue = 100;
  int minGap = 0;
  int activeThumb = kRightThumb;
  std::string leftModify;
  std::string rightModify;
  std::string thumbImage1;
  std::string thumbHotImage1;
  std::string thumbPushedImage1;
};

}  // namespace zt
