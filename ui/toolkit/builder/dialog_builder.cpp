/*
 * Turns layout XML into a tree of controls. Create decides whether it was given markup or a
 * resource name, parses the text, and then walks the children of "Window" in document order,
 * passing resource elements to the paint manager and the first control element to Builder. Builder
 * works depth first: it creates a control, sets its attributes, builds its children and adds them
 * to it. Errors from both stages end up in the one m_error string.
 */
#include "ui/toolkit/builder/dialog_builder.h"

#include <pugixml.hpp>

#include "ui/toolkit/builder/control_registry.h"
#include "ui/toolkit/core/container_ui.h"
#include "ui/toolkit/core/paint_manager_ui.h"
#include "ui/toolkit/gfx/attribute_parse.h"
#include "ui/toolkit/inspect/ui_inspector.h"

namespace zt {

namespace {

// Attributes are applied in document order, and names not listed here are ignored. Without a
// manager there is nothing to set, so a layout can still be built.
void ApplyWindowAttributes(const pugi::xml_node& window, CPaintManagerUI* pm) {
  if (pm == nullptr) return;
  for (const pugi::xml_attribute& a : window.attributes()) {
    std::string_view name = a.name();
    std::string_view value = a.value();
    if (name == "size") {
      SIZE sz = ParseSize(value);
      pm->SetInitSize(sz.cx, sz.cy);
    } else if (name == "sizebox") {
      pm->SetSizeBox(ParseRect(value));
    } else if (name == "caption") {
      pm->SetCaptionRect(ParseRect(value));
    } else if (name == "roundcorner") {
      SIZE sz = ParseSize(value);
      pm->SetRoundCorner(sz.cx, sz.cy);
    } else if (name == "mininfo") {
      SIZE sz = ParseSize(value);
      pm->SetMinInfo(sz.cx, sz.cy);
    } else if (name == "maxinfo") {
      SIZE sz = ParseSize(value);
      pm->SetMaxInfo(sz.cx, sz.cy);
    } else if (name == "bktrans") {
      pm->SetBackgroundTransparent(ParseBool(value));
    } else if (name == "showdirty") {
      pm->SetShowUpdateRect(ParseBool(value));
    } else if (name == "defaultfontcolor") {
      pm->SetDefaultFontColor(ParseColor(value));
    } else if (name == "disabledfontcolor") {
      pm->SetDefaultDisabledColor(ParseColor(value));
    } else if (name == "linkfontcolor") {
      pm->SetDefaultLinkFontColor(ParseColor(value));
    } else if (name == "linkhoverfontcolor") {
      pm->SetDefaultLinkHoverFontColor(ParseColor(value));
    }
  }
}

void ApplyResourceElement(const pugi::xml_node& node, CPaintManagerUI* pm) {
  if (pm == nullptr) return;
  std::string_view tag = node.name();
  if (tag == "Font") {
    // A missing id becomes -1 and a missing size 12.
    pm->AddFont(node.attribute("id").as_int(-1), node.attribute("name").as_string(),
                node.attribute("size").as_int(12), ParseBool(node.attribute("bold").as_string()),
                ParseBool(node.attribute("underline").as_string()),
                ParseBool(node.attribute("italic").as_string()),
                ParseBool(node.attribute("default").as_string()));
  } else if (tag == "Default") {
    pm->AddDefaultAttributeList(node.attribute("name").as_string(),
                                node.attribute("value").as_string());
  }
}

// Marks elements that are not controls. Without this test Build would try to create them and
// record an unknown tag error.
bool IsResourceTag(std::string_view tag) {
  return tag == "Font" || tag == "Default" || tag == "Image" || tag == "Include";
}

class Builder {
 public:
  Builder(IDialogBuilderCallback* callback, CPaintManagerUI* pm, std::string& error)
      : m_callback(callback), m_pm(pm), m_error(error) {}

  // Builds the control of `node` and its subtree; null when the tag is not
  // a control anyone can create.
  CControlUI* Build(const pugi::xml_node& node, CControlUI* parent) {
    std::string tag = node.name();
    // Built-in classes are tried first, so the callback cannot replace the control of a known tag.
    CControlUI* control = CreateBuiltinControl(tag);
    if (control == nullptr && m_callback != nullptr)
      control = m_callback->CreateControl(tag.c_str());
    if (control == nullptr) {
      // Only the first failure is kept; later unknown tags do not overwrite it.
      if (m_error.empty()) m_error = "unknown control tag \"" + tag + "\"";
      return nullptr;
    }
    // The manager is known before the attributes so that attributes which
    // need it (option groups) work; Init runs when the tree is attached
    // (AttachDialog) or added to a live tree.
    control->SetManager(m_pm, parent, false);
    if (m_pm != nullptr) {
      // Defaults registered for this tag go in before the element's own attributes, so the
      // element's values are set last and override them.
      std::string defaults = m_pm->GetDefaultAttributeList(tag);
      if (!defaults.empty()) control->ApplyAttributeList(defaults);
    }
    for (const pugi::xml_attribute& a : node.attributes())
      control->SetAttribute(a.name(), a.value());

    // GetInterface returns void*, so the cast must name the very type the control returned for
    // "IContainer". Null means the control cannot take children.
    auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"));
    for (const pugi::xml_node& child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (IsResourceTag(child.name())) continue;
      // The child's whole subtree is finished before the child is added to its parent.
      CControlUI* c = Build(child, control);
      if (c == nullptr) continue;
      // A child that no container accepted has no owner yet, so it must be deleted here.
      if (container == nullptr || !container->Add(c)) {
        delete c;
        continue;
      }
    }
    return control;
  }

 private:
  IDialogBuilderCallback* m_callback;
  CPaintManagerUI* m_pm;
  std::string& m_error;
};

}  // namespace

CControlUI* CDialogBuilder::Create(std::string_view xml, std::string_view,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
  // A program whose windows are built from layouts can show them to ZT_UI_DUMP.
  inspect::DumpWhenIdle();
  // Must be empty before the build starts, because Builder writes a message only into an empty
  // string.
  m_error.clear();
  std::string text;
  size_t first = xml.find_first_not_of(" \t\r\n");
  // Leading whitespace is skipped for this test: "\n  <Window>" is markup, while "main.xml" is
  // loaded as a resource.
  if (first != std::string_view::npos && xml[first] == '<') {
    text = std::string(xml);
  } else if (!CPaintManagerUI::LoadResource(xml, text)) {
    m_error = "layout \"" + std::string(xml) + "\" not found";
    return nullptr;
  }
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
  if (!result) {
    m_error = std::string("layout is not valid XML: ") + result.description();
    return nullptr;
  }
  pugi::xml_node top = doc.document_element();
  if (!top) {
    m_error = "layout is empty";
    return nullptr;
  }
  Builder builder(callback, manager, m_error);
  std::string_view topName = top.name();
  // A layout without "Window" is built directly from its top element, so no window attributes or
  // resource elements are applied.
  if (topName != "Window") return builder.Build(top, parent);

  ApplyWindowAttributes(top, manager);
  CControlUI* root = nullptr;
  // Order matters: a "Default" placed after the root control is registered too late to affect that
  // control.
  for (const pugi::xml_node& child : top.children()) {
    if (child.type() != pugi::node_element) continue;
    if (IsResourceTag(child.name())) {
      ApplyResourceElement(child, manager);
      continue;
    }
    // The loop goes on after the root is found so that later resource elements are still applied.
    // If an element could not be created, root is still null and the next one is tried.
    if (root != nullptr) continue;  // one root control per window
    root = builder.Build(child, parent);
  }
  // Skipped elements may have left a message although a root was built, so success clears it.
  if (root != nullptr)
    m_error.clear();
  else if (m_error.empty())
    m_error = "layout has no control";
  return root;
}

}  // namespace zt
