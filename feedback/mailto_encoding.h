// Percent-encoding of the parts of a mailto URL. Texts are UTF-8; every byte
// that may not stand for itself in its part of the URL becomes "%XX" with
// upper-case hex digits, so "&", "#", "%", "?" or a line break inside a text
// can never end that text early or start another field. Encoding is applied
// to raw texts exactly once; already encoded input is encoded again.
#ifndef ZT_FEEDBACK_MAILTO_ENCODING_H_
#define ZT_FEEDBACK_MAILTO_ENCODING_H_

#include <string>
#include <string_view>

namespace zt {

// Encodes a header or body value: only the unreserved characters
// A-Z a-z 0-9 - . _ ~ stay as they are.
std::string PercentEncodeHeaderValue(std::string_view utf8);

// Encodes the address list before "?": the unreserved characters and the
// delimiters that a list of mail addresses may carry literally
// (! $ ' ( ) * + , ; : @) stay, everything else is encoded.
std::string PercentEncodeAddress(std::string_view address);

// Turns every line break (LF, CR or CR LF) into CR LF, the form a mail
// body must carry.
std::string NormalizeLineBreaks(std::string_view text);

}  // namespace zt

#endif  // ZT_FEEDBACK_MAILTO_ENCODING_H_
