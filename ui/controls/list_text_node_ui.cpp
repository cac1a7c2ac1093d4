#include "ui/controls/list_text_node_ui.h"

namespace zt {

// The node belongs to the list's tree, which outlives or replaces it.
ClistTextNodeUI::~ClistTextNodeUI() { node = nullptr; }

void* ClistTextNodeUI::GetInterface(std::string_view name) {
  if (name == "ListTextNode") return this;
  return CListTextElementUI::GetInterface(name);
}

}  // namespace zt
