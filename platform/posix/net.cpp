// The Linux part of platform::net (common/net.cpp holds the rest).
#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "platform/native/sockets.h"

namespace platform::net::detail {

bool NetworkReady() { return true; }

// The socket is made non-blocking so that limit, not the kernel's own timeout, bounds the connect;
// it is returned still non-blocking.
unique_socket ConnectWithin(const addrinfo& address, std::chrono::milliseconds limit) {
  unique_socket socket(
      ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (!socket) return socket;
  if (connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0) return socket;
  if (errno != EINPROGRESS || !WaitReady(socket, Readiness::Writable, limit)) return unique_socket();
  int failure = 0;
  socklen_t size = sizeof(failure);
  // Writable only means the attempt has ended; SO_ERROR holds its outcome, such as ECONNREFUSED.
  if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) return unique_socket();
  return socket;
}

bool WaitReady(const unique_socket& socket, Readiness readiness, std::chrono::milliseconds limit) {
  pollfd entry{socket.get(), static_cast<short>(readiness == Readiness::Readable ? POLLIN : POLLOUT), 0};
  // An error or hang-up also makes poll return 1; a timeout or an interrupting signal gives false.
  return poll(&entry, 1, static_cast<int>(WaitMilliseconds(limit))) == 1;
}

long SendSome(const unique_socket& socket, const char* data, std::size_t size) {
  // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which by default
  // ends the process.
  return static_cast<long>(send(socket.get(), data, size, MSG_NOSIGNAL));
}

long ReceiveSome(const unique_socket& socket, char* buffer, std::size_t size) {
  return static_cast<long>(recv(socket.get(), buffer, size, 0));
}

bool EndSending(const unique_socket& socket) { return shutdown(socket.get(), SHUT_WR) == 0; }

unique_socket OpenListeningSocket() {
  unique_socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return socket;
  const int reuse = 1;
  // Lets a restarted listener bind while old connections on its port are in TIME_WAIT.
  setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  return socket;
}

unique_socket Accept(const unique_socket& listening) {
  // Unlike ConnectWithin's sockets, an accepted one blocks, as SOCK_NONBLOCK is not given.
  return unique_socket(accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

}  // namespace platform::net::detail
