// A loopback port where a connection is refused, for as long as this object
// lives: a socket bound to it that never listens keeps any other program
// from taking the port meanwhile.
#pragma once

#include "testing/loopback_socket.h"

class RefusingPort {
 public:
  [[nodiscard]] int Port() const { return socket_.Port(); }

 private:
  LoopbackSocket socket_{false};
};
