// The mailto URL of a feedback message, checked byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "feedback/feedback_mail.h"
#include "feedback/mailto_encoding.h"

namespace zt {
namespace {

// The body has four blocks, reason, comment, question and contact request, joined by three
// separators of CR LF CR LF. Separators stay when a block is empty: with neither question nor
// contact request the URL ends in two of them, which is %0D%0A four times.
struct UrlCase {
  const char* name;
  const char* title;
  // Index into kFeedbackReasons. In the table, the cases with 2 are the ones whose body carries
  // the question about features.
  int reasonIndex;
  // Typed text is encoded once, after its line breaks are made uniform. A typed "%0D" becomes
  // "%250D" and stays text, while a lone LF, a lone CR and a CR LF pair each become one %0D%0A. A
  // title is not treated this way: its LF stays %0A.
  const char* comment;
  bool contactMe;
  const char* expected;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kAddress = "support@example.invalid";

// Each case gives what the dialog holds and the URL the mail program must get.
const UrlCase kUrlCases[] = {
    {"NotEasyToUseAsksTheQuestion", "Disk Tool", 2, "", false,
     "mailto:support@example.invalid?subject=Disk%20Tool"
     "&body=Reason:It%20is%20not%20easy-to-use%0D%0A%0D%0AComment:%0D%0A%0D%0A"
     "What%20features%20should%20be%20improved%3F%0D%0A%0D%0A"},
    {"ContactWithOtherReason", "Disk Tool", 1, "", true,
     "mailto:support@example.invalid?subject=Disk%20Tool"
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:%0D%0A%0D%0A%0D%0A%0D%0A"
     "Please%20contact%20me%20regarding%20this%20feedback."},
    {"Ampersand", "T", 3, "a&b=c", false,
     "mailto:support@example.invalid?subject=T"
     "&body=Reason:There%20are%20errors%20in%20installing%20this%20product%0D%0A%0D%0A"
     "Comment:a%26b%3Dc%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"Hash", "T", 4, "#1", false,
     "mailto:support@example.invalid?subject=T"
     "&body=Reason:I%20want%20to%20upgrade%20to%20a%20later%20version%0D%0A%0D%0A"
     "Comment:%231%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"Percent", "T", 5, "50% %0D", false,
     "mailto:support@example.invalid?subject=T"
     "&body=Reason:other%28Please%20fill%20in%20aditional%20comments%29%0D%0A%0D%0A"
     "Comment:50%25%20%250D%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"QuestionMark", "Why?", 1, "why?", false,
     "mailto:support@example.invalid?subject=Why%3F"
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:why%3F%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"LineBreaksBecomeCrLf", "T", 1, "one\ntwo\r\nthree\rfour", false,
     "mailto:support@example.invalid?subject=T"
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:one%0D%0Atwo%0D%0Athree%0D%0Afour%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"Umlauts", "Grüße", 1, "Grüße", false,
     "mailto:support@example.invalid?subject=Gr%C3%BC%C3%9Fe"
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:Gr%C3%BC%C3%9Fe%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"Cjk", "磁盘", 2, "分区工具", true,
     "mailto:support@example.invalid?subject=%E7%A3%81%E7%9B%98"
     "&body=Reason:It%20is%20not%20easy-to-use%0D%0A%0D%0A"
     "Comment:%E5%88%86%E5%8C%BA%E5%B7%A5%E5%85%B7%0D%0A%0D%0A"
     "What%20features%20should%20be%20improved%3F%0D%0A%0D%0A"
     "Please%20contact%20me%20regarding%20this%20feedback."},
    {"EmptyTitle", "", 1, "", false,
     "mailto:support@example.invalid?subject="
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"UnreservedStayLiteral", "a-b.c_d~e", 1, "AZaz09-._~", false,
     "mailto:support@example.invalid?subject=a-b.c_d~e"
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:AZaz09-._~%0D%0A%0D%0A%0D%0A%0D%0A"},
    {"SubjectLineBreakKeptAsIs", "a\nb", 1, "", false,
     "mailto:support@example.invalid?subject=a%0Ab"
     "&body=Reason:There%20are%20errors%20in%20using%20this%20product%0D%0A%0D%0A"
     "Comment:%0D%0A%0D%0A%0D%0A%0D%0A"},
};

class MailtoUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MailtoUrlTest, MatchesExpectedUrl) {
  const UrlCase& c = GetParam();
  // Index and reason text are passed separately: the text goes into the body, while the index
  // decides whether the question is added. The at() call throws on an index outside the list
  // instead of reading past it.
  const FeedbackMail mail = ComposeFeedbackMail(
      kAddress, c.title, c.reasonIndex, kFeedbackReasons.at(c.reasonIndex), c.comment, c.contactMe);
  EXPECT_EQ(BuildMailtoUrl(mail), c.expected);
}

// gtest builds the test names from these strings, so each has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, MailtoUrlTest, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MailtoUrl, BodyHasFourBlocksWhateverTheComment) {
  // However the comment is made up, the encoded body has exactly the three
  // separators the message puts there.
  const FeedbackMail mail = ComposeFeedbackMail(kAddress, "T", 2, kFeedbackReasons[2],
                                                "x&body=y#z?%0D%0A%0D%0A\n\n", true);
  const std::string url = BuildMailtoUrl(mail);
  // The 6 skips "&body=" itself. The first match is the real field, because the same characters in
  // the comment arrive as "%26body%3D".
  const std::string body = url.substr(url.find("&body=") + 6);
  size_t separators = 0;
  // The pattern is 12 characters long, and stepping over a whole match keeps matches from
  // overlapping. The comment's two line breaks and the separator after it form four %0D%0A in a
  // row, which count as two. With one after the reason and one after the question that makes four.
  for (size_t at = body.find("%0D%0A%0D%0A"); at != std::string::npos;
       at = body.find("%0D%0A%0D%0A", at + 12))
    ++separators;
  // The two typed line breaks become one more CR LF CR LF, never an
  // unencoded one.
  EXPECT_EQ(separators, 4u);
  // A bare '#' would start the fragment and cut the body short there.
  EXPECT_EQ(url.find('#'), std::string::npos);
  // A bare '&' after the body's own would start another header field.
  EXPECT_EQ(url.find('&', url.find("&body=") + 1), std::string::npos);
  EXPECT_EQ(url.find('?', url.find('?') + 1), std::string::npos);
}

struct AddressCase {
  const char* address;
  const char* encoded;
};

// '@', '+', '.' and ',' stay as they are, so a comma still separates two recipients. '?', '&',
// '#', '=', '%' and the space are encoded, which keeps "?cc=" part of the address: it becomes
// "%3Fcc%3D" and adds no header field.
const AddressCase kAddressCases[] = {
    {"feedback@example.invalid", "feedback@example.invalid"},
    {"first.last+tag@example.invalid", "first.last+tag@example.invalid"},
    {"a@example.invalid,b@example.invalid", "a@example.invalid,b@example.invalid"},
    {"evil@example.invalid?cc=x@example.invalid", "evil@example.invalid%3Fcc%3Dx@example.invalid"},
    {"a&b#c%d e@example.invalid", "a%26b%23c%25d%20e@example.invalid"},
};

TEST(MailtoUrl, AddressKeepsItsDelimitersAndEncodesTheRest) {
  for (const AddressCase& c : kAddressCases) {
    EXPECT_EQ(PercentEncodeAddress(c.address), c.encoded) << c.address;
    FeedbackMail mail;
    mail.address = c.address;
    // rfind with position 0 can match at the start alone, so this is a prefix test. The rest of
    // the URL, built from an otherwise default mail, is not compared.
    EXPECT_EQ(BuildMailtoUrl(mail).rfind(std::string("mailto:") + c.encoded + "?subject=", 0), 0u)
        << c.address;
  }
}

TEST(MailtoUrl, EveryByteOutsideUnreservedIsEncoded) {
  std::string all;
  // Bytes are appended one by one because a C string would end at the zero byte. Where char is
  // signed, values from 128 up turn negative here, and the encoder must still print 255 as %FF.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string encoded = PercentEncodeHeaderValue(all);
  // 66 unreserved characters stay, the other 190 bytes take three each.
  EXPECT_EQ(encoded.size(), 66u + 190u * 3u);
  EXPECT_NE(encoded.find("%00"), std::string::npos);
  EXPECT_NE(encoded.find("%FF"), std::string::npos);
  // The neighbours of the digits in byte order: '/' just below '0' and ':' just above '9' must be
  // encoded, which catches a range check that is off by one.
  EXPECT_NE(encoded.find("-.%2F0123456789%3A"), std::string::npos);
}

TEST(MailtoUrl, QuestionOnlyForNotEasyToUse) {
  // Starts at 0, a reason the URL table above does not use.
  for (int index = 0; index < static_cast<int>(kFeedbackReasons.size()); ++index) {
    const FeedbackMail mail =
        ComposeFeedbackMail(kAddress, "T", index, kFeedbackReasons[index], "", false);
    EXPECT_EQ(mail.question.empty(), index != kNotEasyToUseReason) << index;
    EXPECT_TRUE(mail.contact.empty());
  }
}

}  // namespace
}  // namespace zt
