/*
 * Carries out one HTTP exchange on the caller's request object or one from the installed factory.
 * Missing caller variables are filled in with locals, then the timeout and proxy are applied and
 * the URL is opened. The header block is completed and sent after the Cookie header. The body,
 * headers and status come back to the caller, and the Set-Cookie values are merged into the
 * caller's cookies. The factory is a function-local static, so SetRequestObjectFactory affects
 * every later call that brings no object of its own.
 */
#include "http/request.h"

#include <climits>
#include <cmath>
#include <utility>

#include "http/cookies.h"
#include "text/find.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr int kDefaultTimeoutMs = 15000;

RequestObjectFactory& Factory() {
  static RequestObjectFactory factory;
  return factory;
}

const char* MethodName(int method) {
  switch (method) {
    case 1:
      return "POST";
    case 2:
      return "HEAD";
    default:
      return "GET";
  }
}

// Below 1 second gives the 15 s default; otherwise seconds times 1000, capped at INT_MAX: 20 gives
// 20000, and 3000000 gives 3e9, which becomes 2147483647.
int TimeoutMs(int timeoutSeconds) {
  if (timeoutSeconds < 1) return kDefaultTimeoutMs;
  const double ms = std::trunc(timeoutSeconds * 1000.0);
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Appends each default header whose marker occurs nowhere in the block.
void CompleteHeaderBlock(Text& block, const Text& url) {
  const struct {
    std::string_view marker;
    Text line;
  } defaults[] = {
      {"Accept:", "Accept: */*"},
      {"Referer:", ConcatText("Referer: ", url)},
      {"Accept-Language:", "Accept-Language: zh-cn"},
      {"User-Agent:",
       "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
      {"Content-Type:", "Content-Type: application/x-www-form-urlencoded"},
  };
  // A marker anywhere in the block suppresses its default. The first default added to an empty
  // block starts it without a line break, so an empty block becomes five lines beginning with
  // Accept.
  for (const auto& header : defaults) {
    if (FindText(block, header.marker) != -1) continue;
    block = block.empty() ? header.line
                          : ConcatText(block, kLineBreak, header.line);
  }
}

void SetHeaderLines(RequestObject& object, const Text& block) {
  // A block without CR LF is a single header line.
  if (FindText(block, kLineBreak) == -1) {
    object.SetRequestHeader(HeaderName(block), HeaderValue(block));
    return;
  }
  for (const Text& line : SplitText(block, kLineBreak)) {
    // An empty piece would set a header with an empty name, so it is skipped.
    if (line.empty()) continue;
    object.SetRequestHeader(HeaderName(line), HeaderValue(line));
  }
}

}  // namespace

Bytes HttpRequest(const Text& url, const HttpRequestArguments& arguments) {
  const HttpRequestArguments& a = arguments;
  const char* method = MethodName(a.method);
  std::shared_ptr<RequestObject> object =
      a.requestObject ? a.requestObject : MakeRequestObject();
  if (!object) return {};

  Text scratchCookies, scratchReturnedCookies, scratchHeaders,
      scratchReturnedHeaders;
  int scratchStatus = 0;
  // Null pointers are replaced by locals, so the code below writes through these references
  // unconditionally, and a variable the caller left out just discards its value.
  Text& cookies = a.cookies ? *a.cookies : scratchCookies;
  Text& returnedCookies =
      a.returnedCookies ? *a.returnedCookies : scratchReturnedCookies;
  Text& headers = a.headers ? *a.headers : scratchHeaders;
  Text& returnedHeaders =
      a.returnedHeaders ? *a.returnedHeaders : scratchReturnedHeaders;
  int& returnedStatus = a.returnedStatus ? *a.returnedStatus : scratchStatus;

  // -1 leaves the object's own timeouts; any other value sets all four to the same number of
  // milliseconds.
  if (a.timeoutSeconds != -1) {
    const int ms = TimeoutMs(a.timeoutSeconds);
    object->SetTimeouts(ms, ms, ms, ms);
  }
  if (!a.proxyAddress.empty()) {
    object->SetProxy(kProxyNamed, a.proxyAddress);
    if (!a.proxyUser.empty()) {
      object->SetCredentials(
          a.proxyUser, a.proxyPassword,
          a.proxyCredentialsFlag.value_or(kCredentialsForProxy));
    }
  }
  object->Open(method, url, false);
  if (a.noRedirect) object->Option(kOptionEnableRedirects, 0);
  // Certificate errors are not ignored: option 4 stays as the object has it.

  CompleteHeaderBlock(headers, url);
  // The Cookie header is set before the block's own lines.
  if (!cookies.empty()) object->SetRequestHeader("Cookie", cookies);
  SetHeaderLines(*object, headers);

  if (!a.postBytes.empty()) {
    object->Send(a.postBytes);
  } else {
    object->Send(a.postData);
  }

  Bytes body = object->ResponseBody();
  returnedHeaders = object->GetAllResponseHeaders();
  returnedStatus = object->Status();
  // CollectSetCookies also rewrites returnedHeaders so every Set-Cookie name has that spelling;
  // MergeCookies then updates cookies in place, so its returned copy is dropped.
  returnedCookies = CollectSetCookies(returnedHeaders);
  (void)MergeCookies(cookies, returnedCookies);
  return body;
}

Text HeaderName(std::string_view line) {
  const int colon = FindText(line, ":");
  // FindText counts from 1: in "Host: x" the colon is at 5, so the name is the first 4 characters
  // and the value starts at index 5, giving "Host" and "x".
  return colon == -1 ? Text() : TrimBothEnds(TextLeft(line, colon - 1));
}

Text HeaderValue(std::string_view line) {
  const int colon = FindText(line, ":");
  return colon == -1 ? Text()
                     : TrimBothEnds(line.substr(static_cast<size_t>(colon)));
}

std::shared_ptr<RequestObject> MakeRequestObject() {
  const RequestObjectFactory& factory = Factory();
  // An empty factory, the default or a restored one, falls back to RequestObject::Create.
  return factory ? factory() : RequestObject::Create();
}

RequestObjectFactory SetRequestObjectFactory(RequestObjectFactory factory) {
  // Swaps in the new factory and hands back the old one, so a caller can restore it later.
  return std::exchange(Factory(), std::move(factory));
}
