// The polkit action the package installs: the id the program names, an
// administrator password for every session kind, and the two annotations
// pkexec needs to start the graphical program with the user's display.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "ui/main_frame/administrator_rights.h"

namespace zt {
namespace {

TEST(PolkitActionTest, ActionLetsPkexecStartTheWindowedProgram) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_file(ZT_SOURCE_DIR "/packaging/org.zelvaran.tessaly.diskformatter.policy.in"));
  pugi::xml_node action =
      doc.child("policyconfig").find_child_by_attribute("action", "id", kPolkitActionId);
  ASSERT_TRUE(action) << "no action " << kPolkitActionId;
  for (const char* kind : {"allow_any", "allow_inactive", "allow_active"}) {
    EXPECT_STREQ(action.child("defaults").child_value(kind), "auth_admin") << kind;
  }
  std::string path, gui;
  for (pugi::xml_node a : action.children("annotate")) {
    const std::string key = a.attribute("key").as_string();
    if (key == "org.freedesktop.policykit.exec.path") path = a.child_value();
    if (key == "org.freedesktop.policykit.exec.allow_gui") gui = a.child_value();
  }
  EXPECT_EQ(path, "@CMAKE_INSTALL_FULL_BINDIR@/diskformatter");
  EXPECT_EQ(gui, "true");
}

}  // namespace
}  // namespace zt
