// The toolkit's stock colours: what a control draws with when neither the
// layout nor the window's defaults ("Window" attributes, Default tags) name a
// colour. Every colour a control would otherwise spell out in its own code is
// here, so the whole fallback look reads (and changes) in one place.
// Colours are 0xAARRGGBB.
#pragma once

#include "ui/toolkit/gfx/ui_types.h"

namespace zt::stock_colors {

// Text, and the paint manager's defaults for it.
inline constexpr DWORD kText = 0xFF000000;
inline constexpr DWORD kDisabledText = 0xFFA7A6AA;
inline constexpr DWORD kLinkText = 0xFF0000FF;
inline constexpr DWORD kLinkHoverText = 0xFFD3215F;

// List rows, before the list's "item..." attributes.
inline constexpr DWORD kRowSelectedBk = 0xFFC1E3FF;
inline constexpr DWORD kRowHotBk = 0xFFE9F5FF;
inline constexpr DWORD kRowDisabledText = 0xFFCCCCCC;
inline constexpr DWORD kRowDisabledBk = 0xFFFFFFFF;

// The selected text of an edit field.
inline constexpr DWORD kTextSelectionBk = 0xFFA8D1FF;

// A combo box's drop-down, before the combo's "dropbox" attributes.
inline constexpr DWORD kDropBoxBk = 0xFFFFFFFF;
inline constexpr DWORD kDropBoxBorder = 0xFF9AA6B5;

// A scrollbar drawn without the skin's images.
inline constexpr DWORD kScrollTrack = 0xFFE6E9EE;
inline constexpr DWORD kScrollThumb = 0xFFB4BCC7;

// The outline the paint manager draws round each repainted part when asked
// to show its updates (a debugging aid).
inline constexpr DWORD kUpdateOutline = 0xFFFF0000;

}  // namespace zt::stock_colors
