/*
 * Scans the text once from left to right and builds styled items. Run gathers literal characters
 * in m_pending and gives the inside of each bracket pair to Tag, which changes the style state,
 * appends an item, or refuses, so that the bracket stays text. Flush must come before a style
 * change or a new item, or the pending characters would get the wrong style or place.
 */
#include "ui/toolkit/gfx/text_markup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ui/toolkit/gfx/attribute_parse.h"

namespace zt {

namespace {

std::vector<std::string> SplitArgs(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// Takes digits after an optional minus: "-5" passes, while "-", "+5" and "5px" do not.
bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

class Parser {
 public:
  ParsedMarkup Run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '{' || c == '<') {
        char close = (c == '{') ? '}' : '>';
        size_t end = text.find(close, i + 1);
        if (end != std::string_view::npos && Tag(text.substr(i + 1, end - i - 1))) {
          i = end + 1;
          continue;
        }
      }
      // A refused bracket uses up one character only, so a tag inside it is still found: in "{x
      // {b}" the body "x {b" is refused, "{x " becomes text and {b} then turns bold on.
      m_pending += c;
      ++i;
    }
    Flush();
    // The result is moved out and open styles are not reset, so a Parser serves for one Run.
    return std::move(m_out);
  }

 private:
  void Flush() {
    if (m_pending.empty()) return;
    MarkupItem item;
    item.kind = MarkupItem::kText;
    item.text = std::move(m_pending);
    item.style = Current();
    m_out.items.push_back(std::move(item));
    // A moved-from string has unspecified contents; clear makes it empty for the next run of text.
    m_pending.clear();
  }

  // Styles are counted, so in "{b}{b}x{/b}y" the y is still bold. Font and colour come from the
  // top of their stacks, so a closing tag brings back the one before.
  MarkupStyle Current() const {
    MarkupStyle s;
    s.bold = m_bold > 0;
    s.italic = m_italic > 0;
    s.underline = m_underline > 0;
    s.strike = m_strike > 0;
    s.font = m_fonts.empty() ? -1 : m_fonts.back();
    s.color = m_colors.empty() ? 0 : m_colors.back();
    s.link = m_link;
    return s;
  }

  // Handles the inside of one tag; false when it is not a tag we know.
  bool Tag(std::string_view body) {
    if (body.empty() || body.size() > 256) return false;
    bool closing = body[0] == '/';
    if (closing) body.remove_prefix(1);
    size_t sp = body.find(' ');
    std::string name = ToLower(body.substr(0, sp));
    std::vector<std::string> args =
        sp == std::string_view::npos ? std::vector<std::string>{} : SplitArgs(body.substr(sp + 1));
    if (closing) {
      if (!args.empty()) return false;
      if (name == "b") return Pop(m_bold);
      if (name == "i") return Pop(m_italic);
      if (name == "u") return Pop(m_underline);
      if (name == "s") return Pop(m_strike);
      if (name == "f") return PopStack(m_fonts);
      if (name == "c") return PopStack(m_colors);
      if (name == "a") {
        Flush();
        // Links do not nest: closing one leaves no link, even if another was open before it.
        m_link = -1;
        return true;
      }
      if (name == "p" || name == "r") return true;
      return false;
    }
    if (name == "b" && args.empty()) return Push(m_bold);
    if (name == "u" && args.empty()) return Push(m_underline);
    if (name == "s" && args.empty()) return Push(m_strike);
    // The arguments tell the two meanings of this tag apart: none starts italic, one or more makes
    // an image.
    if (name == "i") {
      if (args.empty()) return Push(m_italic);
      Flush();
      MarkupItem item;
      item.kind = MarkupItem::kImage;
      item.text = args[0];
      item.frames =
          args.size() > 1 && IsNumber(args[1]) ? std::max(1, std::atoi(args[1].c_str())) : 1;
      item.frame =
          args.size() > 2 && IsNumber(args[2]) ? std::max(0, std::atoi(args[2].c_str())) : 0;
      // Keeps the frame within 0 to frames - 1: "{i a.png 4 9}" gives 4 frames and frame 3. A
      // missing or non-numeric count gives 1 frame.
      if (item.frame >= item.frames) item.frame = item.frames - 1;
      item.style = Current();
      m_out.items.push_back(std::move(item));
      return true;
    }
    if (name == "x") {
      if (args.size() != 1 || !IsNumber(args[0])) return false;
      Flush();
      MarkupItem item;
      item.kind = MarkupItem::kSpace;
      item.width = std::max(0, std::atoi(args[0].c_str()));
      item.style = Current();
      m_out.items.push_back(std::move(item));
      return true;
    }
    if (name == "f") {
      if (args.size() != 1 || !IsNumber(args[0])) return false;
      Flush();
      m_fonts.push_back(std::atoi(args[0].c_str()));
      return true;
    }
    if (name == "c") {
      if (args.size() != 1) return false;
      Flush();
      m_colors.push_back(ParseColor(args[0]));
      return true;
    }
    if (name == "n" || name == "p") {
      // {p} may carry one argument, which is accepted and ignored; {n} takes none.
      if (!args.empty() && !(name == "p" && args.size() == 1)) return false;
      Flush();
      MarkupItem item;
      item.kind = MarkupItem::kLineBreak;
      item.style = Current();
      m_out.items.push_back(std::move(item));
      return true;
    }
    if (name == "a") {
      Flush();
      // The index is the slot that the push_back below fills, so the two must stay in step.
      m_link = static_cast<int>(m_out.linkTargets.size());
      std::string target;
      for (size_t k = 0; k < args.size(); ++k) target += (k ? " " : "") + args[k];
      m_out.linkTargets.push_back(target);
      return true;
    }
    return false;
  }

  bool Push(int& depth) {
    Flush();
    ++depth;
    return true;
  }
  // A closing tag with nothing open is still swallowed as a tag, and the depth stays at 0.
  bool Pop(int& depth) {
    Flush();
    if (depth > 0) --depth;
    return true;
  }
  template <typename T>
  bool PopStack(std::vector<T>& stack) {
    Flush();
    if (!stack.empty()) stack.pop_back();
    return true;
  }

  ParsedMarkup m_out;
  std::string m_pending;
  int m_bold = 0, m_italic = 0, m_underline = 0, m_strike = 0;
  std::vector<int> m_fonts;
  std::vector<DWORD> m_colors;
  int m_link = -1;
};

}  // namespace

ParsedMarkup ParseMarkup(std::string_view text) { return Parser().Run(text); }

}  // namespace zt
