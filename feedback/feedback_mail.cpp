/*
 * Gathers the dialog's raw texts into a message, then turns that message into a mailto URL, with
 * encoding left entirely to the second step.
 */
#include "feedback/feedback_mail.h"

#include "feedback/mailto_encoding.h"

namespace zt {
namespace {

std::string EncodeBodyText(std::string_view text) {
  // Line breaks must be normalized before encoding, as an encoded LF is no longer recognizable:
  // "a\nb" becomes "a%0D%0Ab".
  return PercentEncodeHeaderValue(NormalizeLineBreaks(text));
}

}  // namespace

FeedbackMail ComposeFeedbackMail(std::string_view address, std::string_view title, int reasonIndex,
                                 std::string_view reasonText, std::string_view comment,
                                 bool contactMe) {
  FeedbackMail mail;
  mail.address = address;
  mail.subject = title;
  mail.reason = reasonText;
  mail.comment = comment;
  if (reasonIndex == kNotEasyToUseReason) mail.question = kImprovementQuestion;
  if (contactMe) mail.contact = kContactRequest;
  return mail;
}

std::string BuildMailtoUrl(const FeedbackMail& mail) {
  std::string url = "mailto:";
  url += PercentEncodeAddress(mail.address);
  url += "?subject=";
  // The subject is a header: it is encoded byte for byte, line breaks
  // included, and never rewritten.
  url += PercentEncodeHeaderValue(mail.subject);
  url += "&body=Reason:";
  url += EncodeBodyText(mail.reason);
  url += kBlockSeparator;
  url += "Comment:";
  url += EncodeBodyText(mail.comment);
  // Separators are added even around empty blocks, so a mail without question and contact request
  // ends in two of them. They are appended as they are, since encoding them again would turn each
  // "%" into "%25".
  url += kBlockSeparator;
  url += EncodeBodyText(mail.question);
  url += kBlockSeparator;
  url += EncodeBodyText(mail.contact);
  return url;
}

}  // namespace zt
