/*
 * Serves canned suggestion replies from a TestServer. Each request's q keyword is unescaped and
 * logged under the mutex with a count for that keyword. It then goes to the Answer registered for
 * it, or to an empty JSONP list when there is none. Because each Answer gets the count, one
 * keyword can answer differently on later requests.
 */
#include "testing/fake_suggestion_service.h"

namespace {

// Nothing is validated. A letter of either case is folded to lower case by setting bit 0x20.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The keyword of a request: the "q" parameter, unescaped.
std::string QueryOf(const ReceivedRequest& request) {
  const std::string path = request.Path();
  // Relies on the "&q=" that the URL head places after code=utf-8; the keyword runs up to the next
  // "&".
  const std::size_t start = path.find("&q=") + 3;
  const std::string escaped = path.substr(start, path.find('&', start) - start);
  std::string q;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // A "%" with fewer than two characters after it is kept as it is, and "+" stays a plus sign.
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      q += static_cast<char>(HexValue(escaped[i + 1]) * 16 +
                             HexValue(escaped[i + 2]));
      i += 2;
    } else {
      q += escaped[i];
    }
  }
  return q;
}

}  // namespace

std::string Jsonp(const std::string& resultList) {
  return "jsonp1199({\"result\":" + resultList + "})";
}

Answer Reply(int status, std::string body, std::vector<std::string> headers) {
  return [=](ServerConnection& c, int) {
    c.Write(HttpResponse(status, headers, body));
  };
}

FakeService::FakeService(std::map<std::string, Answer> answers,
                         const TlsIdentity* identity)
    : answers_(std::move(answers)),
      server_([this](const ReceivedRequest& request,
                     ServerConnection& c) { Serve(request, c); },
              {.tls = identity}) {}

void FakeService::Serve(const ReceivedRequest& request,
                        ServerConnection& connection) {
  const std::string q = QueryOf(request);
  int times = 0;
  {
    std::lock_guard lock(mutex_);
    asked_.push_back(q);
    times = ++timesAsked_[q];
  }
  const auto found = answers_.find(q);
  if (found == answers_.end()) {
    connection.Write(HttpResponse(200, {}, Jsonp("[]")));
  } else {
    found->second(connection, times);
  }
}

std::string FakeService::Origin() const {
  return "https://127.0.0.1:" + std::to_string(server_.Port());
}

std::vector<std::string> FakeService::Asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}
