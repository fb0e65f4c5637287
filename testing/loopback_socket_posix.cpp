/*
 * Implements the socket calls of loopback_socket.h on POSIX, each a thin wrapper that narrows the
 * intptr_t Socket to an int descriptor. Only socket creation and binding abort through Die; the
 * other calls return the system call's result for the caller to check. Every descriptor made here
 * is close-on-exec, and sends pass MSG_NOSIGNAL.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "testing/loopback_socket.h"

namespace {

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "loopback socket: %s failed\n", what);
  std::abort();
}

int Fd(Socket socket) { return static_cast<int>(socket); }

}  // namespace

const char* LoopbackHost() { return "127.0.0.1"; }

LoopbackSocket::LoopbackSocket(bool listen) {
  // Ignoring SIGPIPE is repeated for every object, and repeating it changes nothing.
  std::signal(SIGPIPE, SIG_IGN);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Die("socket");
  socket_ = fd;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The zeroed sin_port asks the kernel for any free port, which getsockname then reads back in
  // network byte order.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      (listen && ::listen(fd, 16) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    Die("bind/listen");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackSocket::~LoopbackSocket() { close(Fd(socket_)); }

Socket AcceptConnection(const LoopbackSocket& listener) {
  // accept4 sets close-on-exec as part of the accept, so a child spawned meanwhile never gets the
  // descriptor.
  const int fd = accept4(Fd(listener.Handle()), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? kNoSocket : fd;
}

// A listening socket that is shut down fails the accept() waiting on it.
void InterruptAccept(const LoopbackSocket& listener) {
  shutdown(Fd(listener.Handle()), SHUT_RDWR);
}

long ReceiveBytes(Socket socket, char* buffer, int size) {
  return recv(Fd(socket), buffer, static_cast<size_t>(size), 0);
}

long SendBytes(Socket socket, const char* bytes, int size) {
  return send(Fd(socket), bytes, static_cast<size_t>(size), MSG_NOSIGNAL);
}

void ShutdownSocket(Socket socket) { shutdown(Fd(socket), SHUT_RDWR); }

void CloseSocket(Socket socket) { close(Fd(socket)); }

void ResetSocket(Socket socket) {
  // Linger on with a zero timeout makes close drop unsent data and send a reset.
  const linger abortive{1, 0};
  setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  close(Fd(socket));
}

// POLLRDHUP reports the peer's end even while its bytes wait unread.
bool PeerClosed(Socket socket, int ms) {
  // A failed poll counts as closed so that the caller stops waiting; POLLHUP and POLLERR are
  // reported even though only POLLRDHUP is requested.
  pollfd watch{Fd(socket), POLLRDHUP, 0};
  return poll(&watch, 1, ms) < 0 ||
         (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
