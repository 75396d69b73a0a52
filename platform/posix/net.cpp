// The Linux part of platform::net (common/net.cpp holds the rest).
#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "platform/detail/sockets.h"

namespace platform::net::detail {

bool NetworkReady() { return true; }

bool ConnectWithin(const addrinfo& address, std::chrono::milliseconds limit) {
  Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (!socket) return false;
  if (connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd entry{socket.get(), POLLOUT, 0};
  if (poll(&entry, 1, static_cast<int>(WaitMilliseconds(limit))) != 1) return false;
  int failure = 0;
  socklen_t size = sizeof(failure);
  return getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0;
}

Socket OpenListeningSocket() {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return socket;
  const int reuse = 1;
  setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  return socket;
}

Socket Accept(const Socket& listening) { return Socket(accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC)); }

}  // namespace platform::net::detail
