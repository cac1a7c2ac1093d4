// The feedback message and its mailto URL. A message is addressed to the
// support address, carries the dialog title as subject, and a body of four
// blocks separated by blank lines: the reason, the comment, the follow-up
// question (asked only for the "not easy to use" reason) and the contact
// request (only when the user ticked the box). Every text is percent-encoded
// in the URL, so no character typed by the user can end a block early.
#ifndef ZT_FEEDBACK_FEEDBACK_MAIL_H_
#define ZT_FEEDBACK_FEEDBACK_MAIL_H_

#include <array>
#include <string>
#include <string_view>

namespace zt {

// The reason list in display order; index 0 is the prompt, not a reason.
inline constexpr std::array<std::string_view, 6> kFeedbackReasons = {
    "Please choose a reason:",
    "There are errors in using this product",
    "It is not easy-to-use",
    "There are errors in installing this product",
    "I want to upgrade to a later version",
    "other(Please fill in aditional comments)",
};

// The reason for which the mail also asks what should be improved.
inline constexpr int kNotEasyToUseReason = 2;

inline constexpr std::string_view kImprovementQuestion = "What features should be improved?";
inline constexpr std::string_view kContactRequest = "Please contact me regarding this feedback.";

// Separates the body blocks: two line breaks, already encoded.
inline constexpr std::string_view kBlockSeparator = "%0D%0A%0D%0A";

// The texts of one message, UTF-8, not yet encoded.
struct FeedbackMail {
  std::string address;
  std::string subject;
  std::string reason;
  std::string comment;
  std::string question;
  std::string contact;
};

// Fills a message from what the dialog holds: the question follows from the
// reason index, the contact request from the check box.
FeedbackMail ComposeFeedbackMail(std::string_view address, std::string_view title, int reasonIndex,
                                 std::string_view reasonText, std::string_view comment,
                                 bool contactMe);

// "mailto:ADDRESS?subject=SUBJECT&body=Reason:REASON%0D%0A%0D%0AComment:
// COMMENT%0D%0A%0D%0AQUESTION%0D%0A%0D%0ACONTACT", each text encoded; line
// breaks inside the body texts become CR LF first.
std::string BuildMailtoUrl(const FeedbackMail& mail);

}  // namespace zt

#endif  // ZT_FEEDBACK_FEEDBACK_MAIL_H_
