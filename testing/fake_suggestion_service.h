// A suggestion service for tests of finder-cli: an HTTPS server on
// 127.0.0.1 whose answers are chosen by keyword (the "q" parameter,
// unescaped), and which remembers every keyword it was asked, in order.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testing/https_server.h"
#include "testing/test_certificates.h"

// A JSONP reply around a JSON list of [term, number] pairs.
std::string Jsonp(const std::string& resultList);

// `timesAsked` counts from 1 for each keyword.
using Answer = std::function<void(ServerConnection&, int timesAsked)>;

// Always the same response.
Answer Reply(int status, std::string body,
             std::vector<std::string> headers = {
                 "Content-Type: text/html; charset=UTF-8"});

class FakeService {
 public:
  // Keywords without an answer get an empty list.
  explicit FakeService(
      std::map<std::string, Answer> answers,
      const TlsIdentity* identity = &SharedTestCertificates().loopback);

  [[nodiscard]] std::string Origin() const;
  [[nodiscard]] std::vector<std::string> Asked() const;
  [[nodiscard]] int Connections() const { return server_.Connections(); }

 private:
  void Serve(const ReceivedRequest& request, ServerConnection& connection);

  std::map<std::string, Answer> answers_;
  mutable std::mutex mutex_;
  std::vector<std::string> asked_;
  std::map<std::string, int> timesAsked_;
  TestServer server_;  // last: it stops before the members it uses go
};
