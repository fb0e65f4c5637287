/*
 * Runs a small HTTP or HTTPS server for tests. An acceptor thread takes connections and starts a
 * worker thread for each. The worker completes a TLS handshake when one is configured, then reads
 * requests one after another, logs each one, and passes it with its ServerConnection to the
 * handler. The server's mutex guards the request log, the set of open sockets, the worker list and
 * the stopping flag. The destructor shuts down every socket in that set to wake blocked workers.
 */
#include "testing/https_server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Once more than 1 MiB of header bytes is buffered without a blank line, reading the request
// fails.
constexpr size_t kMaxHeaderBytes = 1 << 20;

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "test server: %s failed\n", what);
  std::abort();
}

SSL* AsSsl(void* ssl) { return static_cast<SSL*>(ssl); }

// Folds ASCII letters only; every other byte passes unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Loads the PEM certificate and key from memory. A failure at any step aborts the test program.
SSL_CTX* NewServerContext(const TlsIdentity& identity) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) Die("SSL_CTX_new");
  std::unique_ptr<BIO, decltype(&BIO_free)> certBio(
      BIO_new_mem_buf(identity.certificatePem.data(),
                      static_cast<int>(identity.certificatePem.size())),
      BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(
      BIO_new_mem_buf(identity.privateKeyPem.data(),
                      static_cast<int>(identity.privateKeyPem.size())),
      BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(
      PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr), X509_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr),
      EVP_PKEY_free);
  if (!cert || !key || SSL_CTX_use_certificate(context, cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context, key.get()) != 1) {
    Die("loading the server identity");
  }
  return context;
}

}  // namespace

// Names match without regard to case, and the first matching line wins. Its value is trimmed of
// spaces and tabs at both ends, and lines without a colon are skipped.
std::optional<std::string> ReceivedRequest::Header(
    std::string_view name) const {
  const std::string wanted = Lower(name);
  for (const std::string& line : headerLines) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos && Lower(line.substr(0, colon)) == wanted) {
      return std::string(Trim(std::string_view(line).substr(colon + 1)));
    }
  }
  return std::nullopt;
}

// Returns the target between the first and last space, so "GET /sug?q=a HTTP/1.1" gives
// "/sug?q=a". A line with fewer than two spaces gives "".
std::string ReceivedRequest::Path() const {
  const size_t first = requestLine.find(' ');
  const size_t last = requestLine.rfind(' ');
  if (first == std::string::npos || last <= first) return {};
  return requestLine.substr(first + 1, last - first - 1);
}

ServerConnection::ServerConnection(TestServer& server, Socket fd, void* ssl)
    : server_(server), fd_(fd), ssl_(ssl) {}

long ServerConnection::Read(char* buffer, int size) {
  if (fd_ == kNoSocket) return -1;
  if (ssl_ != nullptr) return SSL_read(AsSsl(ssl_), buffer, size);
  return ReceiveBytes(fd_, buffer, size);
}

bool ServerConnection::Write(std::string_view bytes) {
  while (!bytes.empty() && fd_ != kNoSocket) {
    // Chunks of at most 1 MiB keep each length within an int.
    const int chunk = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20));
    const long written = ssl_ != nullptr
                             ? SSL_write(AsSsl(ssl_), bytes.data(), chunk)
                             : SendBytes(fd_, bytes.data(), chunk);
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  // True only when every byte went out and the connection is still open.
  return fd_ != kNoSocket;
}

void ServerConnection::Reset() {
  if (fd_ == kNoSocket) return;
  // The socket leaves the open set before it is closed, so that a number the system reuses for a
  // new connection is not removed from the set.
  server_.Forget(fd_);
  ResetSocket(fd_);
  fd_ = kNoSocket;
}

void ServerConnection::Close() {
  if (fd_ == kNoSocket) return;
  if (ssl_ != nullptr) SSL_shutdown(AsSsl(ssl_));
  server_.Forget(fd_);
  CloseSocket(fd_);
  fd_ = kNoSocket;
}

// Discards the client's bytes until the client closes, a read fails or the server stops.
void ServerConnection::WaitForClientClose() {
  char buffer[4096];
  while (!server_.Stopping() && Read(buffer, sizeof buffer) > 0) {
  }
}

void ServerConnection::Pause(int ms) {
  std::unique_lock lock(server_.mutex_);
  // Sleeps on the server's condition variable, so the destructor's notify_all ends the pause
  // early.
  server_.stopped_.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return server_.Stopping(); });
}

bool ServerConnection::ReadRequest(ReceivedRequest& request) {
  size_t end;
  // pending_ keeps any bytes read past one request, so the next request on this connection starts
  // from them.
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (pending_.size() > kMaxHeaderBytes) return false;
    char buffer[4096];
    const long got = Read(buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(got));
  }
  const std::string head = pending_.substr(0, end);
  pending_.erase(0, end + 4);
  size_t lineStart = 0;
  bool first = true;
  // Splits the head at each CRLF. "GET / HTTP/1.1\r\nHost: x" gives the request line and then
  // "Host: x"; lineStart then passes the end and the loop stops.
  while (lineStart <= head.size()) {
    size_t lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    std::string line = head.substr(lineStart, lineEnd - lineStart);
    if (first) {
      request.requestLine = std::move(line);
      first = false;
    } else {
      request.headerLines.push_back(std::move(line));
    }
    lineStart = lineEnd + 2;
  }
  // A missing or non-numeric Content-Length reads as 0, which means no body.
  const size_t length = std::strtoul(
      request.Header("Content-Length").value_or("0").c_str(), nullptr, 10);
  while (pending_.size() < length) {
    char buffer[4096];
    const long got = Read(buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(got));
  }
  request.body = pending_.substr(0, length);
  pending_.erase(0, length);
  return true;
}

TestServer::TestServer(RequestHandler handler, ServerOptions options)
    : handler_(std::move(handler)), options_(options) {
  // A TLS context is built only when the options name an identity; otherwise the server speaks
  // plain HTTP.
  if (options_.tls != nullptr) sslContext_ = NewServerContext(*options_.tls);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestServer::~TestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Shutting down every open socket wakes the workers that are blocked in a read, so they can be
    // joined below.
    for (Socket fd : openFds_) ShutdownSocket(fd);
  }
  stopped_.notify_all();
  InterruptAccept(listener_);
  // The acceptor is joined before the worker list is taken, so no worker can be added after the
  // swap.
  acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
  // SSL_CTX_free does nothing with a null pointer, so a plain HTTP server also passes through
  // here.
  SSL_CTX_free(static_cast<SSL_CTX*>(sslContext_));
}

std::string TestServer::HostAndPort() const {
  return std::string(LoopbackHost()) + ":" + std::to_string(Port());
}

std::string TestServer::Url(std::string_view target) const {
  return (options_.tls != nullptr ? "https://" : "http://") + HostAndPort() +
         std::string(target);
}

std::vector<ReceivedRequest> TestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestServer::AcceptLoop() {
  for (;;) {
    const Socket fd = AcceptConnection(listener_);
    // The lock is held while the stopping flag is checked and the socket registered. Either the
    // destructor sees this socket and shuts it down, or this loop sees the flag and closes the
    // socket itself.
    std::lock_guard lock(mutex_);
    if (fd == kNoSocket || stopping_) {
      if (fd != kNoSocket) CloseSocket(fd);
      // A failed accept while the server is still running is tried again.
      if (stopping_) return;
      continue;
    }
    ++connections_;
    openFds_.insert(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void TestServer::Forget(Socket fd) {
  std::lock_guard lock(mutex_);
  openFds_.erase(fd);
}

void TestServer::Serve(Socket fd) {
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, SSL_free);
  ServerConnection connection(*this, fd, nullptr);
  if (options_.silent) {
    // Never read: the client's bytes stay in the socket until it gives up
    // (on Windows, until the server stops: see PeerClosed).
    while (!Stopping() && !PeerClosed(fd, 50)) {
    }
    connection.Close();
    return;
  }
  if (sslContext_ != nullptr) {
    ssl.reset(SSL_new(static_cast<SSL_CTX*>(sslContext_)));
    // OpenSSL takes a Winsock handle as an int too: the values fit.
    if (!ssl || SSL_set_fd(ssl.get(), static_cast<int>(fd)) != 1 ||
        SSL_accept(ssl.get()) != 1) {
      // Clears this thread's OpenSSL error queue, so a failed handshake leaves no errors behind
      // for later calls.
      ERR_clear_error();
      connection.Close();
      return;
    }
    // The connection switches to TLS only after the handshake has succeeded. ssl is declared
    // before connection, so it outlives the connection within this call.
    connection.ssl_ = ssl.get();
  }
  while (!connection.Closed() && !Stopping()) {
    ReceivedRequest request;
    if (!connection.ReadRequest(request)) break;
    {
      std::lock_guard lock(mutex_);
      // Each request is logged before the handler runs, so it appears in the log even when the
      // handler drops the connection.
      requests_.push_back(request);
    }
    handler_(request, connection);
  }
  connection.Close();
  ERR_clear_error();
}

std::string HttpResponse(int status,
                         const std::vector<std::string>& headerLines,
                         std::string_view body) {
  // Any status other than these four gets the reason "Status".
  const char* reason = status == 200   ? "OK"
                       : status == 302 ? "Found"
                       : status == 400 ? "Bad Request"
                       : status == 404 ? "Not Found"
                                       : "Status";
  std::string response =
      "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const std::string& line : headerLines) response += line + "\r\n";
  // Content-Length is always computed from the body, and header lines that carry one would repeat
  // it. For example, HttpResponse(200, {}, "ab") gives "HTTP/1.1 200 OK\r\nContent-Length:
  // 2\r\n\r\nab".
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  response += body;
  return response;
}
