// TCP sockets on the loopback interface for the test servers: the calls in
// which POSIX sockets and Winsock differ, one source per platform. A socket
// is an integer handle, kNoSocket when there is none. Sending never raises a
// signal, and no child process inherits a socket made here. A socket that
// cannot be made aborts the test program.
#pragma once

#include <cstdint>

using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

// The name that clients reach the servers by: "127.0.0.1", or "localhost" on
// Windows, where libcurl's Schannel layer matches a server's certificate
// against its DNS names only, never against an IP address.
[[nodiscard]] const char* LoopbackHost();

// A TCP socket bound to a free port of 127.0.0.1, listening or not, closed
// with the object. Where "localhost" may be tried on ::1 first, the same port
// is held there too, so that a connection there is refused at once and no
// other program can answer it. Making one readies the process for sockets
// (Winsock's start-up; on POSIX, SIGPIPE is ignored, so that a client that
// left cannot end the program).
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listen);
  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  [[nodiscard]] Socket Handle() const { return socket_; }
  [[nodiscard]] int Port() const { return port_; }

 private:
  Socket socket_ = kNoSocket;
  Socket heldIpv6_ = kNoSocket;  // the port on ::1, on Windows
  int port_ = 0;
};

// The next connection to a listening socket; kNoSocket on failure.
[[nodiscard]] Socket AcceptConnection(const LoopbackSocket& listener);
// Makes an AcceptConnection waiting on `listener` in another thread return.
void InterruptAccept(const LoopbackSocket& listener);

// As recv and send: the bytes moved, 0 when the peer has closed (receiving),
// negative on failure.
long ReceiveBytes(Socket socket, char* buffer, int size);
long SendBytes(Socket socket, const char* bytes, int size);

// Ends both directions; a receive waiting in another thread returns.
void ShutdownSocket(Socket socket);
void CloseSocket(Socket socket);
// Closes with a TCP reset in place of the orderly end.
void ResetSocket(Socket socket);

// Waits up to `ms` milliseconds without reading; true once the connection
// has ended: on POSIX when the peer closes its side, on Windows when the
// connection fails (there a peer's close shows only once its bytes are read).
[[nodiscard]] bool PeerClosed(Socket socket, int ms);
