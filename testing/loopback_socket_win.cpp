// winsock2.h brings windows.h, in the order that the two need.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "testing/loopback_socket.h"

namespace {

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "loopback socket: %s failed\n", what);
  std::abort();
}

SOCKET Native(Socket socket) { return static_cast<SOCKET>(socket); }

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) Die("WSAStartup");
}

// Overlapped, as socket() makes them, and not inherited, as SOCK_CLOEXEC.
SOCKET NewSocket(int family) {
  return WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                    WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

sockaddr_in Ipv4Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  return address;
}

// Holds `port` on ::1: nullopt when another socket has it there, kNoSocket
// when there is no IPv6 loopback (and so nothing to hold).
std::optional<Socket> HoldIpv6Port(int port) {
  const SOCKET held = NewSocket(AF_INET6);
  if (held == INVALID_SOCKET) return kNoSocket;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr.s6_addr[15] = 1;
  address.sin6_port = htons(static_cast<u_short>(port));
  if (bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return static_cast<Socket>(held);
  }
  const int error = WSAGetLastError();
  closesocket(held);
  if (error == WSAEADDRINUSE || error == WSAEACCES) return std::nullopt;
  return kNoSocket;
}

}  // namespace

const char* LoopbackHost() { return "localhost"; }

// libcurl tries ::1 first when "localhost" names it, and 127.0.0.1 a moment
// later: a port free on 127.0.0.1 and taken on ::1 would reach another
// program, so such a port is given up for another.
LoopbackSocket::LoopbackSocket(bool listen) {
  StartWinsock();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const SOCKET socket = NewSocket(AF_INET);
    if (socket == INVALID_SOCKET) Die("socket");
    sockaddr_in address = Ipv4Loopback(0);
    int size = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) !=
            0) {
      Die("bind");
    }
    const int port = ntohs(address.sin_port);
    const std::optional<Socket> held = HoldIpv6Port(port);
    if (!held) {
      closesocket(socket);
      continue;
    }
    if (listen && ::listen(socket, 16) != 0) Die("listen");
    socket_ = static_cast<Socket>(socket);
    heldIpv6_ = *held;
    port_ = port;
    return;
  }
  Die("finding a port free on 127.0.0.1 and ::1");
}

LoopbackSocket::~LoopbackSocket() {
  closesocket(Native(socket_));
  if (heldIpv6_ != kNoSocket) closesocket(Native(heldIpv6_));
}

Socket AcceptConnection(const LoopbackSocket& listener) {
  const SOCKET socket = accept(Native(listener.Handle()), nullptr, nullptr);
  if (socket == INVALID_SOCKET) return kNoSocket;
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT,
                       0);
  return static_cast<Socket>(socket);
}

// shutdown() applies to connections only, and closing the listener here
// would close it twice: a connection of our own wakes the accept().
void InterruptAccept(const LoopbackSocket& listener) {
  const SOCKET socket = NewSocket(AF_INET);
  if (socket == INVALID_SOCKET) Die("socket");
  const sockaddr_in address = Ipv4Loopback(listener.Port());
  connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  closesocket(socket);
}

long ReceiveBytes(Socket socket, char* buffer, int size) {
  return recv(Native(socket), buffer, size, 0);
}

long SendBytes(Socket socket, const char* bytes, int size) {
  return send(Native(socket), bytes, size, 0);
}

// shutdown() ends no receive that is waiting already, under Wine at least:
// cancelling the socket's I/O does, from any thread.
void ShutdownSocket(Socket socket) {
  shutdown(Native(socket), SD_BOTH);
  CancelIoEx(reinterpret_cast<HANDLE>(Native(socket)), nullptr);
}

void CloseSocket(Socket socket) { closesocket(Native(socket)); }

void ResetSocket(Socket socket) {
  const linger abortive{1, 0};
  setsockopt(Native(socket), SOL_SOCKET, SO_LINGER,
             reinterpret_cast<const char*>(&abortive), sizeof abortive);
  closesocket(Native(socket));
}

// Out-of-band data never comes: the wait ends at an error or a hang-up,
// which WSAPoll reports whatever was asked for, and not at unread bytes.
bool PeerClosed(Socket socket, int ms) {
  WSAPOLLFD watch{Native(socket), POLLRDBAND, 0};
  return WSAPoll(&watch, 1, ms) < 0 ||
         (watch.revents & (POLLHUP | POLLERR)) != 0;
}
