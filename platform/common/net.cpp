// Loopback TCP: the steps both systems share; detail/sockets.h holds what
// differs.
#include "platform/net.h"

#include "platform/detail/sockets.h"

namespace platform::net {

using detail::Socket;

bool CanConnect(const std::string& host, uint16_t port, std::chrono::milliseconds limit) {
  if (!detail::NetworkReady()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  detail::AddressList found;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, found.put()) != 0) return false;
  for (const addrinfo* address = found.get(); address != nullptr; address = address->ai_next) {
    if (detail::ConnectWithin(*address, limit)) return true;
  }
  return false;
}

struct Listener::Impl {
  Socket socket;
  uint16_t port = 0;
};

std::optional<Listener> Listener::Open(const std::string& host, uint16_t port) {
  if (!detail::NetworkReady()) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return std::nullopt;
  Socket socket = detail::OpenListeningSocket();
  if (!socket) return std::nullopt;
  if (bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return std::nullopt;
  if (listen(socket.get(), SOMAXCONN) != 0) return std::nullopt;
  socklen_t size = sizeof(address);
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->socket = std::move(socket);
  impl->port = ntohs(address.sin_port);
  return Listener(std::move(impl));
}

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

uint16_t Listener::Port() const { return impl_->port; }

bool Listener::AcceptAndClose() { return static_cast<bool>(detail::Accept(impl_->socket)); }

}  // namespace platform::net
