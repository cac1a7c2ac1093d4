/*
 * Puts off the costly opening of the X input method until something needs it. XOpenIM and
 * XCreateIC return the addresses of their own records as XIM and XIC handles, and Handles()
 * remembers these so that the functions taking a handle can pass foreign ones straight to libX11.
 * Open() turns a method record into a real method and then makes the contexts waiting on it. A key
 * event in XFilterEvent is the usual trigger, but a text lookup, a query for other values or
 * creation values that cannot be kept also cause it. The records and lists are shared without
 * locks.
 */
#include "ui/toolkit/window/backend/x11_input_method.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zt {

namespace {

// One name/value pair of XCreateIC or XGetICValues. Every value SDL passes
// is an integer or a pointer of one machine word.
using ValuePair = std::pair<const char*, void*>;
// CallWithPairs spells out one call for each count up to six, so a higher limit needs new cases
// there too; its default branch passes on six pairs and no more.
constexpr size_t kMaxPairs = 6;

struct DeferredIC;

// What one XOpenIM call asked for, kept until Open() repeats it. The caller's strings are copied,
// but display and database are plain pointers and must stay valid until then. XCloseIM deletes the
// record.
struct DeferredIM {
  Display* display = nullptr;
  struct _XrmHashBucketRec* database = nullptr;
  std::string resourceName;
  std::string resourceClass;
  // The locale and modifiers in force when XOpenIM was called: SDL sets
  // them for the method and restores its own right after.
  std::string locale;
  std::string modifiers;
  // Null until Open() succeeds. The handle given out is the address of this record, not this
  // value.
  XIM real = nullptr;
  // Set when libX11 could not open the method, so that later keys do not repeat the attempt.
  bool failed = false;
  // Not owned: XCreateIC adds a context here, and XDestroyIC takes it out and deletes it.
  std::vector<DeferredIC*> contexts;
};

// What one XCreateIC call asked for, plus the focus state since. It can outlive its method:
// XCloseIM clears im and real, and the record then waits for XDestroyIC.
struct DeferredIC {
  DeferredIM* im = nullptr;
  std::vector<ValuePair> values;  // what XCreateIC was given
  bool focused = false;
  XIC real = nullptr;
};

// Addresses of the live method and context records. A lookup here does not read what the address
// points to, so a foreign handle can be tested before it is cast.
std::unordered_set<const void*>& Handles() {
  static std::unordered_set<const void*> handles;
  return handles;
}

template <typename Function>
Function Real(const char* name) {
  // RTLD_NEXT finds the definition that follows this module's in the search order; an ordinary
  // call by name would come back to the functions defined below. The result is null when there is
  // none, so callers test it first.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using OpenIMFn = XIM (*)(Display*, struct _XrmHashBucketRec*, char*, char*);
using CloseIMFn = Status (*)(XIM);
using CreateICFn = XIC (*)(XIM, ...);
using ICFn = void (*)(XIC);
using ResetICFn = char* (*)(XIC);
using GetICValuesFn = char* (*)(XIC, ...);
using FilterEventFn = Bool (*)(XEvent*, Window);
using LookupStringFn = int (*)(XIC, XKeyPressedEvent*, char*, int, KeySym*, Status*);

// The static keeps the result of the first lookup, even a null one, so dlsym runs once per
// function. The accessors below work the same way.
OpenIMFn RealOpenIM() {
  static const OpenIMFn f = Real<OpenIMFn>("XOpenIM");
  return f;
}
CloseIMFn RealCloseIM() {
  static const CloseIMFn f = Real<CloseIMFn>("XCloseIM");
  return f;
}
CreateICFn RealCreateIC() {
  static const CreateICFn f = Real<CreateICFn>("XCreateIC");
  return f;
}
ICFn RealDestroyIC() {
  static const ICFn f = Real<ICFn>("XDestroyIC");
  return f;
}
ICFn RealSetICFocus() {
  static const ICFn f = Real<ICFn>("XSetICFocus");
  return f;
}
ICFn RealUnsetICFocus() {
  static const ICFn f = Real<ICFn>("XUnsetICFocus");
  return f;
}
ResetICFn RealResetIC() {
  static const ResetICFn f = Real<ResetICFn>("Xutf8ResetIC");
  return f;
}
GetICValuesFn RealGetICValues() {
  static const GetICValuesFn f = Real<GetICValuesFn>("XGetICValues");
  return f;
}
FilterEventFn RealFilterEvent() {
  static const FilterEventFn f = Real<FilterEventFn>("XFilterEvent");
  return f;
}
LookupStringFn RealLookupString() {
  static const LookupStringFn f = Real<LookupStringFn>("Xutf8LookupString");
  return f;
}

bool IsOurs(const void* handle) { return handle != nullptr && Handles().count(handle) != 0; }

// Reads name/value pairs up to the terminating null name; false when there
// are more than kMaxPairs.
bool ReadPairs(va_list args, std::vector<ValuePair>* out) {
  for (const char* name = va_arg(args, const char*); name != nullptr;
       name = va_arg(args, const char*)) {
    // Six pairs and the null name pass; a seventh name fails before its value is read. The callers
    // then give up and do not use the partial list.
    if (out->size() == kMaxPairs) return false;
    out->emplace_back(name, va_arg(args, void*));
  }
  return true;
}

// Calls a variadic Xlib function with the pairs, then the null name.
template <typename Result, typename Handle>
Result CallWithPairs(Result (*f)(Handle, ...), Handle h, const std::vector<ValuePair>& p) {
  // A variadic call cannot take its arguments from a vector, so each count has its own call. The
  // closing null matters: Xlib reads pairs until it meets a null name.
  switch (p.size()) {
    case 0:
      return f(h, nullptr);
    case 1:
      return f(h, p[0].first, p[0].second, nullptr);
    case 2:
      return f(h, p[0].first, p[0].second, p[1].first, p[1].second, nullptr);
    case 3:
      return f(h, p[0].first, p[0].second, p[1].first, p[1].second, p[2].first, p[2].second,
               nullptr);
    case 4:
      return f(h, p[0].first, p[0].second, p[1].first, p[1].second, p[2].first, p[2].second,
               p[3].first, p[3].second, nullptr);
    case 5:
      return f(h, p[0].first, p[0].second, p[1].first, p[1].second, p[2].first, p[2].second,
               p[3].first, p[3].second, p[4].first, p[4].second, nullptr);
    default:
      return f(h, p[0].first, p[0].second, p[1].first, p[1].second, p[2].first, p[2].second,
               p[3].first, p[3].second, p[4].first, p[4].second, p[5].first, p[5].second, nullptr);
  }
}

// Whole-number values that may be kept until the context is really made;
// anything else (a pointer whose lifetime is the caller's) makes it now.
bool CanWait(const std::vector<ValuePair>& values) {
  // Names are compared by their text, as equal string literals may have different addresses. An
  // empty list can wait.
  return std::all_of(values.begin(), values.end(), [](const ValuePair& v) {
    const std::string_view name = v.first;
    return name == XNInputStyle || name == XNClientWindow || name == XNFocusWindow;
  });
}

void MakeRealContext(DeferredIC* ic) {
  // Does nothing when the context already exists or the method is not open yet, so XCreateIC can
  // call it in either state.
  if (ic->real != nullptr || ic->im->real == nullptr || RealCreateIC() == nullptr) return;
  ic->real = CallWithPairs(RealCreateIC(), ic->im->real, ic->values);
  // Replays a focus that was set while there was no real context to receive it.
  if (ic->real != nullptr && ic->focused && RealSetICFocus() != nullptr) RealSetICFocus()(ic->real);
}

// Opens the real method under the locale and modifiers it was asked for,
// then its contexts; false when it cannot be had.
bool Open(DeferredIM* im) {
  if (im->real != nullptr) return true;
  if (im->failed || RealOpenIM() == nullptr) return false;
  const char* current = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned; the modifiers are
  // copied for the same reason.
  const std::string locale = current != nullptr ? current : "C";
  const char* currentModifiers = XSetLocaleModifiers(nullptr);
  const std::string modifiers = currentModifiers != nullptr ? currentModifiers : "";
  // The locale goes first because XSetLocaleModifiers acts on the locale in force. The caller's
  // settings are put back in the same order, before the result is examined, so a failed opening
  // restores them too.
  std::setlocale(LC_ALL, im->locale.c_str());
  XSetLocaleModifiers(im->modifiers.c_str());
  im->real = RealOpenIM()(im->display, im->database,
                          im->resourceName.empty() ? nullptr : im->resourceName.data(),
                          im->resourceClass.empty() ? nullptr : im->resourceClass.data());
  std::setlocale(LC_ALL, locale.c_str());
  XSetLocaleModifiers(modifiers.c_str());
  if (im->real == nullptr) {
    im->failed = true;
    return false;
  }
  // Runs only in the call that opens the method, so a context libX11 refuses here is not tried
  // again; its lookups fall back to LookupWithoutContext.
  for (DeferredIC* ic : im->contexts) MakeRealContext(ic);
  return true;
}

// The methods not yet closed, for XFilterEvent to go through. XCloseIM must remove a record before
// deleting it, or the next key would reach freed memory.
std::vector<DeferredIM*>& Methods() {
  static std::vector<DeferredIM*> methods;
  return methods;
}

// The text of a key without a context: what XLookupString gives (Latin-1)
// as UTF-8.
int LookupWithoutContext(XKeyPressedEvent* event, char* buffer, int size, KeySym* keysym,
                         Status* status) {
  char latin1[32];
  KeySym sym = NoSymbol;
  const int n = XLookupString(event, latin1, sizeof latin1, &sym, nullptr);
  std::string utf8;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(latin1[i]);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // Latin-1 codes from 0x80 up equal their Unicode code points and take two bytes in UTF-8:
      // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  if (keysym != nullptr) *keysym = sym;
  // As with Xutf8LookupString, a short buffer is left untouched and the size needed is returned,
  // so the caller can retry with a larger one. The text is not null-terminated; the return value
  // is its length.
  if (static_cast<int>(utf8.size()) > size) {
    if (status != nullptr) *status = XBufferOverflow;
    return static_cast<int>(utf8.size());
  }
  std::copy(utf8.begin(), utf8.end(), buffer);
  if (status != nullptr) {
    const bool chars = !utf8.empty();
    const bool key = sym != NoSymbol;
    *status = chars && key ? XLookupBoth : chars ? XLookupChars : key ? XLookupKeySym : XLookupNone;
  }
  return static_cast<int>(utf8.size());
}

}  // namespace

void UseDeferredInputMethod() {
  // Resolving the real functions early keeps dlsym out of event handling.
  RealOpenIM();
  // The other real functions are looked up at their first use.
  RealFilterEvent();
}

bool IsInputMethodOpen(const void* im) {
  // Membership is tested before the cast, so a null or foreign pointer gives false without being
  // read.
  return IsOurs(im) && static_cast<const DeferredIM*>(im)->real != nullptr;
}

}  // namespace zt

using zt::DeferredIC;
using zt::DeferredIM;

extern "C" {

XIM XOpenIM(Display* display, struct _XrmHashBucketRec* database, char* resourceName,
            char* resourceClass) {
  // Succeeds without contacting libX11's input method, so a method that cannot be opened shows up
  // only later, when Open() fails.
  auto* im = new DeferredIM;
  im->display = display;
  im->database = database;
  if (resourceName != nullptr) im->resourceName = resourceName;
  if (resourceClass != nullptr) im->resourceClass = resourceClass;
  const char* locale = std::setlocale(LC_ALL, nullptr);
  im->locale = locale != nullptr ? locale : "C";
  const char* modifiers = XSetLocaleModifiers(nullptr);
  im->modifiers = modifiers != nullptr ? modifiers : "";
  zt::Handles().insert(im);
  zt::Methods().push_back(im);
  return reinterpret_cast<XIM>(im);
}

// Detaches the contexts before deleting the method, because their records point back to it and
// stay allocated until XDestroyIC.
Status XCloseIM(XIM handle) {
  if (!zt::IsOurs(handle)) return zt::RealCloseIM() != nullptr ? zt::RealCloseIM()(handle) : 0;
  auto* im = reinterpret_cast<DeferredIM*>(handle);
  // Closing the method ends its contexts; theirs go with it.
  for (DeferredIC* ic : im->contexts) {
    ic->real = nullptr;
    ic->im = nullptr;
  }
  if (im->real != nullptr && zt::RealCloseIM() != nullptr) zt::RealCloseIM()(im->real);
  // A stale address left here could later match a foreign handle allocated at the same place.
  zt::Handles().erase(im);
  auto& methods = zt::Methods();
  methods.erase(std::remove(methods.begin(), methods.end(), im), methods.end());
  delete im;
  return 0;
}

XIC XCreateIC(XIM handle, ...) {
  std::vector<zt::ValuePair> values;
  va_list args;
  va_start(args, handle);
  const bool read = zt::ReadPairs(args, &values);
  va_end(args);
  // Too many pairs look to the caller like a failed creation, for foreign methods too.
  if (!read) return nullptr;
  if (!zt::IsOurs(handle)) {
    return zt::RealCreateIC() != nullptr ? zt::CallWithPairs(zt::RealCreateIC(), handle, values)
                                         : nullptr;
  }
  auto* im = reinterpret_cast<DeferredIM*>(handle);
  // Values that cannot be kept need the method now: with it open, MakeRealContext below passes
  // them on before this call returns, while the caller's pointers are still good.
  if (!zt::CanWait(values) && !zt::Open(im)) return nullptr;
  auto* ic = new DeferredIC;
  ic->im = im;
  ic->values = std::move(values);
  im->contexts.push_back(ic);
  zt::Handles().insert(ic);
  zt::MakeRealContext(ic);
  return reinterpret_cast<XIC>(ic);
}

void XDestroyIC(XIC handle) {
  if (!zt::IsOurs(handle)) {
    if (zt::RealDestroyIC() != nullptr) zt::RealDestroyIC()(handle);
    return;
  }
  auto* ic = reinterpret_cast<DeferredIC*>(handle);
  if (ic->real != nullptr && zt::RealDestroyIC() != nullptr) zt::RealDestroyIC()(ic->real);
  // Null when the method was closed first; its context list is gone by then.
  if (ic->im != nullptr) {
    auto& list = ic->im->contexts;
    list.erase(std::remove(list.begin(), list.end(), ic), list.end());
  }
  zt::Handles().erase(ic);
  delete ic;
}

void XSetICFocus(XIC handle) {
  if (!zt::IsOurs(handle)) {
    if (zt::RealSetICFocus() != nullptr) zt::RealSetICFocus()(handle);
    return;
  }
  auto* ic = reinterpret_cast<DeferredIC*>(handle);
  // Recorded even without a real context, for MakeRealContext to replay.
  ic->focused = true;
  if (ic->real != nullptr && zt::RealSetICFocus() != nullptr) zt::RealSetICFocus()(ic->real);
}

void XUnsetICFocus(XIC handle) {
  if (!zt::IsOurs(handle)) {
    if (zt::RealUnsetICFocus() != nullptr) zt::RealUnsetICFocus()(handle);
    return;
  }
  auto* ic = reinterpret_cast<DeferredIC*>(handle);
  ic->focused = false;
  if (ic->real != nullptr && zt::RealUnsetICFocus() != nullptr) zt::RealUnsetICFocus()(ic->real);
}

char* Xutf8ResetIC(XIC handle) {
  if (!zt::IsOurs(handle))
    return zt::RealResetIC() != nullptr ? zt::RealResetIC()(handle) : nullptr;
  auto* ic = reinterpret_cast<DeferredIC*>(handle);
  // Nothing can be pending in a context not made yet.
  if (ic->real == nullptr || zt::RealResetIC() == nullptr) return nullptr;
  return zt::RealResetIC()(ic->real);
}

char* XGetICValues(XIC handle, ...) {
  std::vector<zt::ValuePair> values;
  va_list args;
  va_start(args, handle);
  const bool read = zt::ReadPairs(args, &values);
  va_end(args);
  // XGetICValues returns null for success and otherwise the name of the first value it could not
  // get, so the failure paths must return something other than null.
  if (!read) return const_cast<char*>("");
  if (!zt::IsOurs(handle)) {
    return zt::RealGetICValues() != nullptr
               ? zt::CallWithPairs(zt::RealGetICValues(), handle, values)
               : const_cast<char*>(values.empty() ? "" : values.front().first);
  }
  auto* ic = reinterpret_cast<DeferredIC*>(handle);
  if (ic->real == nullptr) {
    // The events a context filters are the keys; anything else needs the
    // method itself.
    const bool onlyFilterEvents = std::all_of(
        values.begin(), values.end(),
        [](const zt::ValuePair& v) { return std::string_view(v.first) == XNFilterEvents; });
    if (onlyFilterEvents) {
      for (const zt::ValuePair& v : values) {
        *static_cast<unsigned long*>(v.second) = KeyPressMask | KeyReleaseMask;
      }
      return nullptr;
    }
    // Open() can succeed without giving this context a real one, if libX11 refused to create it,
    // hence the last test.
    if (ic->im == nullptr || !zt::Open(ic->im) || ic->real == nullptr) {
      return const_cast<char*>(values.empty() ? "" : values.front().first);
    }
  }
  if (zt::RealGetICValues() == nullptr) {
    return const_cast<char*>(values.empty() ? "" : values.front().first);
  }
  return zt::CallWithPairs(zt::RealGetICValues(), ic->real, values);
}

Bool XFilterEvent(XEvent* event, Window window) {
  // The first key opens every method still waiting, so that this key is
  // already filtered (composed) by it.
  if (event != nullptr && (event->type == KeyPress || event->type == KeyRelease)) {
    // Cheap once settled: Open() returns at once for a method that is open or has failed.
    for (DeferredIM* im : zt::Methods()) zt::Open(im);
  }
  return zt::RealFilterEvent() != nullptr ? zt::RealFilterEvent()(event, window) : False;
}

int Xutf8LookupString(XIC handle, XKeyPressedEvent* event, char* buffer, int size, KeySym* keysym,
                      Status* status) {
  if (!zt::IsOurs(handle)) {
    return zt::RealLookupString() != nullptr
               ? zt::RealLookupString()(handle, event, buffer, size, keysym, status)
               : zt::LookupWithoutContext(event, buffer, size, keysym, status);
  }
  auto* ic = reinterpret_cast<DeferredIC*>(handle);
  // Covers a lookup that comes before any key has passed through XFilterEvent. A context whose
  // method was closed has no im and goes on to the plain lookup.
  if (ic->real == nullptr && ic->im != nullptr) zt::Open(ic->im);
  if (ic->real == nullptr || zt::RealLookupString() == nullptr) {
    return zt::LookupWithoutContext(event, buffer, size, keysym, status);
  }
  return zt::RealLookupString()(ic->real, event, buffer, size, keysym, status);
}

}  // extern "C"
