// Hands a mailto URL to the desktop's mail program. The program registered
// for the mailto scheme (XDG MIME associations, read through GIO) is started
// with the URL as its argument; nothing goes through a shell and nothing is
// sent by this process itself.
#ifndef ZT_FEEDBACK_MAIL_HANDOFF_H_
#define ZT_FEEDBACK_MAIL_HANDOFF_H_

#include <string>

namespace zt {

enum class MailHandoffResult {
  kOpened,     // the mail program was started with the URL
  kNoHandler,  // no program is registered for mailto
  kFailed,     // a program is registered but could not be started
};

// Starts the mail program on `url`. On kFailed, `error` (when given) gets
// the reason as text.
MailHandoffResult OpenMailtoUrl(const std::string& url, std::string* error);

}  // namespace zt

#endif  // ZT_FEEDBACK_MAIL_HANDOFF_H_
