// The maker's web pages, opened in the desktop's browser by the title-bar
// buttons.
//
// The site's base address is the setting DISKFORMATTER_SITE (default
// https://www.zelvaran-tessaly.example); only an http:// or https:// address
// without blanks or control characters is taken, anything else falls back to
// the default. The page is handed to xdg-open as one argument of an argument
// vector, never through a shell, so no address can become a command. A
// window running as root starts it as the user it was elevated for, never
// as root; when there is no such user the page is not opened and the
// window shows its address instead.
#pragma once

#include <string>

namespace zt {

inline constexpr const char* kDefaultSiteAddress = "https://www.zelvaran-tessaly.example";

// The base address without a trailing slash.
std::string SiteAddress();
// The home page: the site's root path and "?ref=tessaly".
std::string HomePageAddress();
// The product list: "/products" and "?ref=tessaly".
std::string ProductPageAddress();

enum class PageOpening {
  kStarted,  // xdg-open runs (as the user) with the address
  kFailed,   // it could not start
  kNoUser,   // running as root for nobody: nothing was started
};

// Starts xdg-open (found in PATH) with the address and does not wait for it;
// the child is reaped in the background. As root it runs as the invoking
// user (FindInvokingUser) with that user's environment (EnvironmentFor):
// groups, group and user are switched in the child before exec, and a child
// that cannot switch ends without running anything.
PageOpening StartWebPage(const std::string& address);
// StartWebPage, true when it started.
bool OpenWebPage(const std::string& address);

// The text the window shows instead when StartWebPage says kNoUser.
std::string WebPageByHandText(const std::string& address);

}  // namespace zt
