// Helpers for the tests of HttpRequest and the request object: request
// objects that trust the tests' certificate authority, a handler that
// answers every request, the address of a port that refuses connections,
// and a clock with the room that timing bounds leave for a loaded machine.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "http/request.h"
#include "http/request_object.h"
#include "testing/https_server.h"
#include "testing/refusing_port.h"
#include "testing/test_certificates.h"
#include "testing/under_wine.h"

// A request object that trusts the test CA; null when none can be made.
inline std::shared_ptr<RequestObject> TrustingObject() {
  std::shared_ptr<RequestObject> object = RequestObject::Create();
  if (object) {
    object->SetCertificateAuthorityFile(SharedTestCertificates().authorityFile);
  }
  return object;
}

// While it lives, HttpRequest makes its objects with `factory`.
class ScopedRequestObjectFactory {
 public:
  explicit ScopedRequestObjectFactory(
      RequestObjectFactory factory = TrustingObject)
      : previous_(SetRequestObjectFactory(std::move(factory))) {}
  ~ScopedRequestObjectFactory() { SetRequestObjectFactory(previous_); }
  ScopedRequestObjectFactory(const ScopedRequestObjectFactory&) = delete;
  ScopedRequestObjectFactory& operator=(const ScopedRequestObjectFactory&) =
      delete;

 private:
  RequestObjectFactory previous_;
};

// Answers 200 with the body "ok" (none for HEAD).
inline void AnswerOk(const ReceivedRequest& request,
                     ServerConnection& connection) {
  const bool head = request.requestLine.starts_with("HEAD ");
  std::string response = HttpResponse(200, {}, "ok");
  if (head) response.resize(response.size() - 2);
  connection.Write(response);
}

inline ServerOptions Https() {
  return {.tls = &SharedTestCertificates().loopback};
}

// "https://127.0.0.1:port/" ("localhost" on Windows) for a port of
// testing/refusing_port.h.
inline std::string RefusingUrl(const RefusingPort& port) {
  return "https://" + std::string(LoopbackHost()) + ":" +
         std::to_string(port.Port()) + "/";
}

// How much longer than its timeout an exchange may take in a test. On a
// loaded two-core machine, under the sanitizers and with tests running in
// parallel, the work around a timeout (threads, TLS) can take seconds; a
// timeout that is not applied at all shows as the default of 15 s.
inline constexpr double kLoadMarginSeconds = 3.0;

// A timeout that an exchange which fails at once stays far below, however
// loaded the machine: a failure that waited for the timeout shows.
inline constexpr int kLongTimeoutSeconds = 10;

class Stopwatch {
 public:
  [[nodiscard]] double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_ =
      std::chrono::steady_clock::now();
};
