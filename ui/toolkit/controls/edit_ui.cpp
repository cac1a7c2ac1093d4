/*
 * Keeps a UTF-8 string with two byte offsets, m_caret and m_anchor, and turns key, character and
 * mouse events into changes of the three. Typed and pasted characters both end in InsertCodePoint,
 * where the filters and the length limit are applied, while SetText bypasses them. Edits finish in
 * NotifyChanged, which repaints and reports unless a batch is running. Positions on screen are not
 * stored: HitTest and PaintText each measure the text before an offset, and must do it the same
 * way for clicks to land where the caret is drawn.
 */
#include "ui/toolkit/controls/edit_ui.h"

#include <algorithm>

#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/gfx/stock_colors.h"
#include "ui/toolkit/gfx/utf8_code_points.h"
#include "ui/toolkit/window/window_api.h"

namespace zt {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF. 0xA9 & 0xC0 is
// 0x80, so it is one; the lead byte 0xC3 gives 0xC0 and is not.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Steps back one byte, then on over continuation bytes to the lead byte. In the bytes 61 C3 A9,
// position 3 goes to 2 and then to 1. `pos` must not exceed the size; 0 stays 0.
size_t PrevBoundary(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && IsContinuation(static_cast<unsigned char>(s[pos]))) --pos;
  return pos;
}

// The counterpart of PrevBoundary: in 61 C3 A9, position 1 goes past A9 to 3. At the end it
// returns the size again, so a loop over it needs its own stop.
size_t NextBoundary(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && IsContinuation(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}

// Counts code points by their first bytes, so 61 C3 A9 gives 2. A separate combining accent counts
// as a character of its own.
size_t CountChars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

// Splits the code point into groups of six bits behind a lead byte that tells the length. U+20AC
// takes the three-byte branch and gives E2 82 AC. A value from 0x110000 up gives an empty string.
std::string EncodeUtf8(unsigned int cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

CEditUI::CEditUI() {
  m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  m_textPadding = RECT{4, 3, 4, 3};
}

std::string_view CEditUI::GetClass() const { return "EditUI"; }

void* CEditUI::GetInterface(std::string_view name) {
  if (name == "Edit") return static_cast<CEditUI*>(this);
  return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const {
  // A disabled field reports neither flag, so it claims neither a tab stop nor the cursor.
  return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

// Takes the text as it is: the length limit and the digit filter apply to typing and pasting, not
// here. The copy is made before the assignment, so a view into m_text itself is allowed.
void CEditUI::SetText(std::string_view text) {
  m_text = std::string(text);
  m_caret = m_anchor = m_text.size();
  Invalidate();
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  if (!enabled) m_buttonState = 0;
}

// The limit is checked when a character is inserted; lowering it does not shorten text that is
// already there. The same goes for SetNumberOnly and existing letters.
void CEditUI::SetMaxChar(unsigned int max) { m_maxChar = max; }
unsigned int CEditUI::GetMaxChar() const { return m_maxChar; }
void CEditUI::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  Invalidate();
}
bool CEditUI::IsReadOnly() const { return m_readOnly; }
void CEditUI::SetPasswordMode(bool password) {
  m_passwordMode = password;
  Invalidate();
}
bool CEditUI::IsPasswordMode() const { return m_passwordMode; }
void CEditUI::SetNumberOnly(bool numberOnly) { m_numberOnly = numberOnly; }
bool CEditUI::IsNumberOnly() const { return m_numberOnly; }

// Accepts any offset: one past the end becomes the end, and one inside a character moves back to
// its first byte. In 61 C3 A9, 2 becomes 1.
void CEditUI::SetCaretPos(size_t pos) {
  pos = std::min(pos, m_text.size());
  while (pos > 0 && pos < m_text.size() && IsContinuation(static_cast<unsigned char>(m_text[pos])))
    --pos;
  m_caret = m_anchor = pos;
  Invalidate();
}

std::string CEditUI::GetSelText() const {
  return m_text.substr(GetSelStart(), GetSelEnd() - GetSelStart());
}

void CEditUI::SetSel(size_t anchor, size_t caret) {
  SetCaretPos(anchor);
  // SetCaretPos is used for both ends because it clamps and snaps to a boundary. Its second call
  // also overwrites the anchor, so the first result is kept here and put back last.
  const size_t start = m_caret;
  SetCaretPos(caret);
  m_anchor = start;
}

void CEditUI::SelectAll() {
  m_anchor = 0;
  m_caret = m_text.size();
  Invalidate();
}

// Neither repaints nor notifies; a caller that gets true has to see to NotifyChanged. The start is
// read before the erase, as it becomes the new place of both caret and anchor.
bool CEditUI::EraseSelection() {
  if (m_anchor == m_caret) return false;
  const size_t start = GetSelStart();
  m_text.erase(start, GetSelEnd() - start);
  m_caret = m_anchor = start;
  return true;
}

// Stores `pos` unchecked, unlike SetCaretPos, so callers must pass a character boundary within the
// text.
void CEditUI::MoveCaret(size_t pos, bool extend) {
  m_caret = pos;
  if (!extend) m_anchor = pos;
  Invalidate();
}

// The selection goes first, even if no character of `text` then passes the filters. With a limit
// of 5 and "1234" in the field, inserting "567" adds the 5 and drops the rest. Read-only is not
// looked at here; the paste key checks it before calling.
void CEditUI::ReplaceSel(std::string_view text) {
  const std::string before = m_text;
  EraseSelection();
  // Each character passes the typing filters; one notification in the end.
  const bool wasNotifying = m_batch;
  m_batch = true;
  // The view need not end in a zero byte, so a terminated copy is made; the temporary lives until
  // the whole call is done.
  ForEachCodePoint(std::string(text).c_str(), [&](unsigned int cp) { InsertCodePoint(cp); });
  m_batch = wasNotifying;
  // Compares contents, so replacing "ab" by "ab" repaints but sends no "textchanged".
  if (m_text != before) NotifyChanged();
  Invalidate();
}

std::string CEditUI::GetNormalImage() const { return m_images.Get(ImageState::kNormal); }
void CEditUI::SetNormalImage(std::string_view image) {
  m_images.Set(ImageState::kNormal, image);
  Invalidate();
}
std::string CEditUI::GetHotImage() const { return m_images.Get(ImageState::kHot); }
void CEditUI::SetHotImage(std::string_view image) {
  m_images.Set(ImageState::kHot, image);
  Invalidate();
}
std::string CEditUI::GetFocusedImage() const { return m_images.Get(ImageState::kFocused); }
void CEditUI::SetFocusedImage(std::string_view image) {
  m_images.Set(ImageState::kFocused, image);
  Invalidate();
}
std::string CEditUI::GetDisabledImage() const { return m_images.Get(ImageState::kDisabled); }
void CEditUI::SetDisabledImage(std::string_view image) {
  m_images.Set(ImageState::kDisabled, image);
  Invalidate();
}
void CEditUI::SetNativeEditBkColor(DWORD color) { m_editbkColor = color; }
DWORD CEditUI::GetNativeEditBkColor() const { return m_editbkColor; }

SIZE CEditUI::EstimateSize(SIZE available) { return CLabelUI::EstimateSize(available); }

// A batch holds back the notification but not the repaint.
void CEditUI::NotifyChanged() {
  Invalidate();
  if (m_batch) return;
  if (m_manager != nullptr) m_manager->SendNotify(this, "textchanged");
}

// Control characters are dropped, so pasted line breaks vanish ("a", CR, LF, "b" becomes "ab") and
// the character that comes with Backspace or a Ctrl shortcut adds nothing. Both filters run before
// the selection is touched: a rejected character leaves it standing.
void CEditUI::InsertCodePoint(unsigned int cp) {
  if (cp < 0x20 || cp == 0x7F) return;
  if (m_numberOnly && (cp < '0' || cp > '9')) return;
  const bool replaced = EraseSelection();
  // Counted after the erase, so typing over a selection works in a full field. SetText may have
  // left more than the limit: with 10 characters, a limit of 5 and 2 selected, 8 remain, the new
  // character is refused, and the erase still has to be reported.
  if (m_maxChar > 0 && CountChars(m_text) >= m_maxChar) {
    if (replaced) NotifyChanged();
    return;
  }
  std::string bytes = EncodeUtf8(cp);
  m_text.insert(m_caret, bytes);
  m_caret += bytes.size();
  m_anchor = m_caret;
  NotifyChanged();
}

void CEditUI::DoEvent(TEventUI& event) {
  if (PassOnMouseWhileDisabled(event)) return;
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (IsEnabled()) SetCursorShape(CursorShape::kIBeam);
      return;
    case UIEVENT_SETFOCUS:
      // Coming in from the keyboard selects the whole text, so typing
      // replaces it; a click puts the caret where it lands right after.
      SelectAll();
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KILLFOCUS:
      m_dragging = false;
      CLabelUI::DoEvent(event);
      // Sent after the base class has handled the loss of focus, and with the drag already ended.
      if (m_manager != nullptr) m_manager->SendNotify(this, "killfocus");
      return;
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      // HitTest returns a boundary, as MoveCaret requires. Shift keeps the old anchor, so a
      // Shift+click extends the selection to the click.
      MoveCaret(HitTest(event.ptMouse.x), IsKeyDown(VK_SHIFT));
      m_dragging = true;
      return;
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      SelectAll();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_dragging && IsEnabled()) {
        const size_t pos = HitTest(event.ptMouse.x);
        // The anchor stays where the button went down. Moves within the same character cause no
        // repaint.
        if (pos != m_caret) MoveCaret(pos, true);
      }
      return;
    case UIEVENT_BUTTONUP:
      m_dragging = false;
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_buttonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      m_buttonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_CHAR:
      if (IsEnabled() && !m_readOnly) InsertCodePoint(event.chKey);
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      // Keys that OnEditKey does not use go on to the base class below.
      if (OnEditKey(event.chKey)) return;
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

// Measures the text up to each boundary and keeps the one closest to x. With characters 8 wide, x
// = 13 is 13, 5, 3 and 11 away from the first four boundaries, so the third wins, after two
// characters. On a tie the earlier one stays, and an x left of the text gives 0.
size_t CEditUI::HitTest(int windowX) const {
  const int x = windowX - (m_itemRect.left + m_textPadding.left);
  size_t best = 0;
  int bestDist = x < 0 ? -x : x;
  for (size_t pos = NextBoundary(m_text, 0); pos <= m_text.size();
       pos = NextBoundary(m_text, pos)) {
    std::string shown = m_passwordMode ? std::string(CountChars(m_text.substr(0, pos)), '*')
                                       : m_text.substr(0, pos);
    int w = CRenderEngine::MeasureText(m_manager, shown, m_font, false).cx;
    int d = w > x ? w - x : x - w;
    if (d < bestDist) {
      bestDist = d;
      best = pos;
    }
    // Needed to end the loop: NextBoundary returns the size again at the end, which still meets
    // the loop condition.
    if (pos == m_text.size()) break;
  }
  return best;
}

// Returns true when the key is used up, which includes keys that have no effect, such as Backspace
// in a read-only field. False lets the key go on to the base class.
bool CEditUI::OnEditKey(unsigned int key) {
  const bool shift = IsKeyDown(VK_SHIFT);
  const bool control = IsKeyDown(VK_CONTROL);
  const bool editable = !m_readOnly;
  // A hidden text is never handed out.
  const bool copyable = !m_passwordMode;
  auto copy = [&] {
    if (copyable && m_anchor != m_caret) SetClipboardText(GetSelText());
  };
  // Does nothing at all when the text may not be copied, so Shift+Delete in a password field
  // deletes nothing. The copy comes before the erase, because it reads the selection.
  auto cut = [&] {
    if (!copyable || !editable || m_anchor == m_caret) return;
    copy();
    EraseSelection();
    NotifyChanged();
  };
  auto paste = [&] {
    if (editable) ReplaceSel(GetClipboardText());
  };
  switch (key) {
    case VK_LEFT:
      // Without Shift a selection collapses to its start.
      MoveCaret(!shift && m_anchor != m_caret ? GetSelStart() : PrevBoundary(m_text, m_caret),
                shift);
      return true;
    case VK_RIGHT:
      MoveCaret(!shift && m_anchor != m_caret ? GetSelEnd() : NextBoundary(m_text, m_caret), shift);
      return true;
    case VK_HOME:
      MoveCaret(0, shift);
      return true;
    case VK_END:
      MoveCaret(m_text.size(), shift);
      return true;
    case VK_BACK:
      if (!editable) return true;
      if (!EraseSelection()) {
        if (m_caret == 0) return true;
        const size_t prev = PrevBoundary(m_text, m_caret);
        m_text.erase(prev, m_caret - prev);
        m_caret = m_anchor = prev;
      }
      NotifyChanged();
      return true;
    case VK_DELETE:
      if (shift) {
        cut();
        return true;
      }
      if (!editable) return true;
      if (!EraseSelection()) {
        if (m_caret >= m_text.size()) return true;
        m_text.erase(m_caret, NextBoundary(m_text, m_caret) - m_caret);
      }
      NotifyChanged();
      return true;
    case VK_INSERT:
      if (control) copy();
      if (shift) paste();
      return true;
    case VK_RETURN:
      if (m_manager != nullptr) m_manager->SendNotify(this, "return");
      return true;
    default:
      break;
  }
  // The letters below count only with Ctrl. Their virtual key codes equal the capital letters,
  // whatever the state of Shift.
  if (!control) return false;
  switch (key) {
    case 'A':
      SelectAll();
      return true;
    case 'C':
      copy();
      return true;
    case 'X':
      cut();
      return true;
    case 'V':
      paste();
      return true;
    default:
      return false;
  }
}

void CEditUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "numberonly") {
    SetNumberOnly(ParseBool(value));
  } else if (name == "password") {
    SetPasswordMode(ParseBool(value));
  } else if (name == "maxchar") {
    // A negative value becomes 0, which means no limit.
    SetMaxChar(static_cast<unsigned>(std::max(0, ParseInt(value))));
  } else if (std::optional<ImageState> state = m_images.StateOfAttribute(name)) {
    m_images.Set(*state, value);
    Invalidate();
  } else if (name == "nativebkcolor") {
    SetNativeEditBkColor(ParseColor(value));
  } else if (name == "text") {
    SetText(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// The background colour, where 0 means none, goes under the image. The normal image is the
// fallback both when the state has no image and when drawing that image fails.
void CEditUI::PaintStatusImage(CRenderContext& ctx) {
  if (m_editbkColor) CRenderEngine::DrawColor(ctx, m_paintRect, m_editbkColor);
  // Focus shows before hover: the field being typed in keeps its look.
  const std::string& disabled = m_images.Get(ImageState::kDisabled);
  const std::string& focused = m_images.Get(ImageState::kFocused);
  const std::string& hot = m_images.Get(ImageState::kHot);
  const std::string& normal = m_images.Get(ImageState::kNormal);
  bool drawn = false;
  if (!IsEnabled() && !disabled.empty())
    drawn = DrawImage(ctx, disabled);
  else if (IsFocused() && !focused.empty())
    drawn = DrawImage(ctx, focused);
  else if ((m_buttonState & UISTATE_HOT) && !hot.empty())
    drawn = DrawImage(ctx, hot);
  if (!drawn && !normal.empty()) DrawImage(ctx, normal);
}

void CEditUI::PaintText(CRenderContext& ctx) {
  std::string shown = m_passwordMode ? std::string(CountChars(m_text), '*') : m_text;
  DWORD color = m_textColor;
  if (!IsEnabled()) color = m_disabledTextColor;
  // A colour of 0 counts as not set and is replaced by the manager's default for the enabled or
  // disabled state.
  if (color == 0 && m_manager)
    color = IsEnabled() ? m_manager->GetDefaultFontColor() : m_manager->GetDefaultDisabledColor();
  RECT rc{m_itemRect.left + m_textPadding.left, m_itemRect.top + m_textPadding.top,
          m_itemRect.right - m_textPadding.right, m_itemRect.bottom - m_textPadding.bottom};
  UINT style = (m_textStyle | DT_SINGLELINE) & ~DT_WORDBREAK;
  // The selection is shown while the field has the focus, and drawn before the text so that the
  // characters lie on top of it. Both edges are cut at the right end of the text box.
  if (IsFocused() && m_anchor != m_caret && !shown.empty()) {
    auto xOf = [&](size_t pos) {
      std::string part = m_passwordMode ? std::string(CountChars(m_text.substr(0, pos)), '*')
                                        : m_text.substr(0, pos);
      return rc.left + CRenderEngine::MeasureText(m_manager, part, m_font, false).cx;
    };
    const int left = std::min(xOf(GetSelStart()), static_cast<int>(rc.right));
    const int right = std::min(xOf(GetSelEnd()), static_cast<int>(rc.right));
    CRenderEngine::DrawColor(ctx, RECT{left, rc.top, right, rc.bottom},
                             stock_colors::kTextSelectionBk);
  }
  if (!shown.empty()) CRenderEngine::DrawText(ctx, m_manager, rc, shown, color, m_font, style);
  if (IsFocused() && IsEnabled()) {
    std::string before = m_passwordMode ? std::string(CountChars(m_text.substr(0, m_caret)), '*')
                                        : m_text.substr(0, m_caret);
    int x = rc.left + CRenderEngine::MeasureText(m_manager, before, m_font, false).cx;
    // Keeps the one-pixel caret inside the box when the text is wider than the field.
    x = std::min(x, rc.right - 1);
    const TFontInfo* f = m_manager ? m_manager->GetFont(m_font) : nullptr;
    // The caret is a little taller than the font and centred in the box: size 12 gives 14, which
    // in a box 20 high starts 3 below its top. Without a font, 14 is used.
    int h = f ? f->size + 2 : 14;
    int top = rc.top + (rc.Height() - h) / 2;
    CRenderEngine::DrawColor(ctx, RECT{x, top, x + 1, top + h},
                             color != 0             ? color
                             : m_manager != nullptr ? m_manager->GetDefaultFontColor()
                                                    : stock_colors::kText);
  }
}

}  // namespace zt
