// The maker's web pages, opened in the desktop's browser by the title-bar
// buttons.
//
// The site's base address is the setting DISKFORMATTER_SITE (default
// https://www.zelvaran-tessaly.example); only an http:// or https:// address
// without blanks or control characters is taken, anything else falls back to
// the default. The page is handed to xdg-open as one argument of an argument
// vector, never through a shell, so no address can become a command.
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

// Starts xdg-open (found in PATH) with the address and does not wait for it;
// the child is reaped in the background. false when it could not start.
bool OpenWebPage(const std::string& address);

}  // namespace zt
