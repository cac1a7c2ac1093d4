// CListTextElementUI: a list row with one text per column of the owner's
// header, each drawn inside its column (plain or as markup when the owner's
// rows show markup). Without header columns the first text spans the row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/controls/list_element_ui.h"

namespace zt {

class CListTextElementUI : public CListElementUI {
 public:
  std::string_view GetClass() const override;  // "ListTextElementUI"
  void* GetInterface(std::string_view name) override;

  // The text of column `column` (counted from 0); empty when unset.
  std::string GetText(int column) const;
  void SetText(int column, std::string_view text);
  // Replaces every column's text at once: column i gets texts[i]; columns
  // past the list's limit are dropped.
  void SetTexts(std::span<const std::string_view> texts);
  std::string GetText() const override;          // column 0
  void SetText(std::string_view text) override;  // column 0
  int GetColumnCount() const { return ColumnCount(); }

  SIZE EstimateSize(SIZE available) override;
  void DrawItemText(CRenderContext& ctx, const RECT& rcItem) override;

 protected:
  // Column `column`'s text and the number of columns: here the texts the row
  // was given. A row that shows texts kept elsewhere gives those instead.
  virtual std::string_view ColumnText(int column) const;
  virtual int ColumnCount() const;

 private:
  // Every column's text back to back, column i ending at ends[i]: a row of
  // many columns costs three blocks of memory rather than one per column,
  // and a row that keeps no texts of its own costs none.
  struct Texts {
    std::string texts;
    std::vector<uint32_t> ends;
  };
  Texts& Own();

  std::unique_ptr<Texts> m_own;
};

}  // namespace zt
