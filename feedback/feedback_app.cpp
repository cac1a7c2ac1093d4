#include "feedback/feedback_app.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "feedback/feedback_dlg.h"

namespace zt {

std::string CFeedbackApp::TitleFromArgument(const char* argument) {
  if (g_utf8_validate(argument, -1, nullptr)) return argument;
  if (gchar* converted = g_locale_to_utf8(argument, -1, nullptr, nullptr, nullptr)) {
    std::string title = converted;
    g_free(converted);
    return title;
  }
  gchar* repaired = g_utf8_make_valid(argument, -1);
  std::string title = repaired;
  g_free(repaired);
  return title;
}

int CFeedbackApp::Run(int argc, char** argv) {
  // Nothing to do without a title; this is checked before any window system
  // is touched so that it also holds without a display.
  if (argc < 2) return 0;
  // "--help" alone asks for the usage, never for a window of that title; a
  // caller that means that title writes "feedback -- --help".
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: feedback TITLE\n"
        "  Shows the feedback dialog for the program named TITLE and hands the\n"
        "  prepared message to the desktop's mail program. Without TITLE it ends\n"
        "  at once. \"feedback -- TITLE\" takes a TITLE that starts with '-'.\n"
        "  The support address: ZT_FEEDBACK_ADDRESS, else the address key of\n"
        "  $XDG_CONFIG_HOME/zelvaran-tessaly/feedback.conf.\n");
    return 0;
  }
  const char* titleArgument = argv[1];
  if (std::strcmp(titleArgument, "--") == 0) {
    if (argc < 3) return 0;
    titleArgument = argv[2];
  }

  // The toolkit sees only the program name: a title such as "--name=x" is
  // the caller's text, not an option for the toolkit to take away.
  const std::string title = TitleFromArgument(titleArgument);
  int toolkitArgc = 1;
  char* toolkitArgvStorage[] = {argv[0], nullptr};
  char** toolkitArgv = toolkitArgvStorage;
  g_set_prgname("feedback");
  g_set_application_name("feedback");
  if (!gtk_init_check(&toolkitArgc, &toolkitArgv)) {
    std::fprintf(stderr, "feedback: cannot open the display\n");
    return 1;
  }

  CFeedbackDlg dialog(title);
  dialog.DoModal();
  return 0;
}

}  // namespace zt

int main(int argc, char** argv) {
  zt::CFeedbackApp app;
  return app.Run(argc, argv);
}
