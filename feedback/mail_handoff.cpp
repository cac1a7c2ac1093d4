#include "feedback/mail_handoff.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace zt {

MailHandoffResult OpenMailtoUrl(const std::string& url, std::string* error) {
  // Looking the handler up first, rather than calling the all-in-one
  // launcher, tells "nobody handles mailto" apart from "the handler failed".
  GAppInfo* app = g_app_info_get_default_for_uri_scheme("mailto");
  if (app == nullptr) return MailHandoffResult::kNoHandler;

  GAppLaunchContext* context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default(); display != nullptr)
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));

  GList uris = {};
  uris.data = const_cast<char*>(url.c_str());
  GError* launchError = nullptr;
  const gboolean launched = g_app_info_launch_uris(app, &uris, context, &launchError);
  if (!launched && error != nullptr)
    *error = launchError != nullptr ? launchError->message : "unknown error";
  g_clear_error(&launchError);
  g_clear_object(&context);
  g_object_unref(app);
  return launched ? MailHandoffResult::kOpened : MailHandoffResult::kFailed;
}

}  // namespace zt
