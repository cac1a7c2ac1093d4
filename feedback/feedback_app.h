// The feedback program: started by another program with a title as its only
// argument, it shows the feedback dialog once and ends, whatever the user
// chose. Without an argument it ends at once and shows nothing.
#ifndef ZT_FEEDBACK_FEEDBACK_APP_H_
#define ZT_FEEDBACK_FEEDBACK_APP_H_

#include <string>

namespace zt {

class CFeedbackApp {
 public:
  // Runs the whole program; returns the process exit status.
  int Run(int argc, char** argv);

  // The title as UTF-8: taken as it is when it already is UTF-8, else
  // converted from the locale's character set, else made valid by
  // replacing the bytes that cannot be read.
  static std::string TitleFromArgument(const char* argument);
};

}  // namespace zt

#endif  // ZT_FEEDBACK_FEEDBACK_APP_H_
