// libcurl is loaded when the first request is made, not when the program
// starts: the libraries that it brings along (two TLS stacks, Kerberos, LDAP,
// SSH and more) cost every start of the window about 8 ms, which only a
// search needs. This file defines the libcurl functions that the request
// object calls; each loads the library on its first call and forwards to it.
// When the library cannot be loaded, every call fails as libcurl's own calls
// fail: a null handle or an error code, so a request simply fails.
#define CURL_DISABLE_TYPECHECK  // the type-checking macros would rename us
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct CurlLibrary {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_reset) easyReset = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_share_init) shareInit = nullptr;
  decltype(&curl_share_cleanup) shareCleanup = nullptr;
  decltype(&curl_share_setopt) shareSetopt = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

template <class Function>
void Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
}

// Loaded once, on the first call from any thread; never unloaded.
const CurlLibrary& Library() {
  static const CurlLibrary library = [] {
    CurlLibrary l;
    void* const handle = dlopen(FINDER_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return l;
    Resolve(handle, "curl_global_init", l.globalInit);
    Resolve(handle, "curl_easy_init", l.easyInit);
    Resolve(handle, "curl_easy_cleanup", l.easyCleanup);
    Resolve(handle, "curl_easy_reset", l.easyReset);
    Resolve(handle, "curl_easy_setopt", l.easySetopt);
    Resolve(handle, "curl_easy_getinfo", l.easyGetinfo);
    Resolve(handle, "curl_easy_strerror", l.easyStrerror);
    Resolve(handle, "curl_multi_init", l.multiInit);
    Resolve(handle, "curl_multi_cleanup", l.multiCleanup);
    Resolve(handle, "curl_multi_add_handle", l.multiAddHandle);
    Resolve(handle, "curl_multi_remove_handle", l.multiRemoveHandle);
    Resolve(handle, "curl_multi_perform", l.multiPerform);
    Resolve(handle, "curl_multi_poll", l.multiPoll);
    Resolve(handle, "curl_multi_info_read", l.multiInfoRead);
    Resolve(handle, "curl_share_init", l.shareInit);
    Resolve(handle, "curl_share_cleanup", l.shareCleanup);
    Resolve(handle, "curl_share_setopt", l.shareSetopt);
    Resolve(handle, "curl_slist_append", l.slistAppend);
    Resolve(handle, "curl_slist_free_all", l.slistFreeAll);
    return l;
  }();
  return library;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const auto f = Library().globalInit;
  return f != nullptr ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const auto f = Library().easyInit;
  return f != nullptr ? f() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  if (const auto f = Library().easyCleanup; f != nullptr) f(curl);
}

void curl_easy_reset(CURL* curl) {
  if (const auto f = Library().easyReset; f != nullptr) f(curl);
}

// The one argument after the option is read with the type that the option's
// number range gives it, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  const auto f = Library().easySetopt;
  if (f == nullptr) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = f(curl, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_OFF_T) {  // data and function pointers
    result = f(curl, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = f(curl, option, va_arg(arguments, curl_off_t));
  } else {
    result = f(curl, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  const auto f = Library().easyGetinfo;
  if (f == nullptr) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, info);
  const CURLcode result = f(curl, info, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

const char* curl_easy_strerror(CURLcode code) {
  const auto f = Library().easyStrerror;
  return f != nullptr ? f(code) : "libcurl could not be loaded";
}

CURLM* curl_multi_init() {
  const auto f = Library().multiInit;
  return f != nullptr ? f() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const auto f = Library().multiCleanup;
  return f != nullptr ? f(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  const auto f = Library().multiAddHandle;
  return f != nullptr ? f(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  const auto f = Library().multiRemoveHandle;
  return f != nullptr ? f(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const auto f = Library().multiPerform;
  return f != nullptr ? f(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[],
                          unsigned extraCount, int timeoutMs, int* ready) {
  const auto f = Library().multiPoll;
  return f != nullptr ? f(multi, extra, extraCount, timeoutMs, ready)
                      : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  const auto f = Library().multiInfoRead;
  return f != nullptr ? f(multi, queued) : nullptr;
}

CURLSH* curl_share_init() {
  const auto f = Library().shareInit;
  return f != nullptr ? f() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
  const auto f = Library().shareCleanup;
  return f != nullptr ? f(share) : CURLSHE_NOT_BUILT_IN;
}

// Sharing and unsharing take a lock data number (an int once passed through
// "..."); the other options take a pointer.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  const auto f = Library().shareSetopt;
  if (f == nullptr) return CURLSHE_NOT_BUILT_IN;
  va_list arguments;
  va_start(arguments, option);
  CURLSHcode result;
  if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE) {
    result = f(share, option, va_arg(arguments, int));
  } else {
    result = f(share, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const auto f = Library().slistAppend;
  return f != nullptr ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (const auto f = Library().slistFreeAll; f != nullptr) f(list);
}

}  // extern "C"
