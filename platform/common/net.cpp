// Loopback TCP: the steps both systems share; native/sockets.h holds what
// differs.
#include "platform/net.h"

#include "platform/native/sockets.h"

namespace platform::net {
namespace {

using detail::unique_socket;
using Clock = std::chrono::steady_clock;

// Requests and answers are a few words; anything longer is not one of them.
constexpr std::size_t kMessageLimit = 64 * 1024;

std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// A connection to the first of host's addresses that answers within the
// limit; an invalid socket when none does.
unique_socket Connect(const std::string& host, uint16_t port, std::chrono::milliseconds limit) {
  if (!detail::NetworkReady()) return unique_socket();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  detail::unique_addrinfo found;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, found.put()) != 0) return unique_socket();
  for (const addrinfo* address = found.get(); address != nullptr; address = address->ai_next) {
    unique_socket connected = detail::ConnectWithin(*address, limit);
    if (connected) return connected;
  }
  return unique_socket();
}

bool SendAll(const unique_socket& socket, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    if (!detail::WaitReady(socket, detail::Readiness::Writable, Left(deadline))) return false;
    const long sent = detail::SendSome(socket, data.data(), data.size());
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// All that the peer sends until it ends its side of the connection.
std::optional<std::string> ReceiveAll(const unique_socket& socket, Clock::time_point deadline) {
  std::string message;
  char buffer[4096];
  for (;;) {
    if (!detail::WaitReady(socket, detail::Readiness::Readable, Left(deadline))) return std::nullopt;
    const long received = detail::ReceiveSome(socket, buffer, sizeof buffer);
    if (received == 0) return message;
    if (received < 0 || message.size() + static_cast<std::size_t>(received) > kMessageLimit) return std::nullopt;
    message.append(buffer, static_cast<std::size_t>(received));
  }
}

}  // namespace

bool CanConnect(const std::string& host, uint16_t port, std::chrono::milliseconds limit) {
  return static_cast<bool>(Connect(host, port, limit));
}

std::optional<std::string> Exchange(const std::string& host, uint16_t port, std::string_view request,
                                    std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  const unique_socket socket = Connect(host, port, limit);
  if (!socket || !SendAll(socket, request, deadline) || !detail::EndSending(socket)) return std::nullopt;
  return ReceiveAll(socket, deadline);
}

struct Listener::Impl {
  unique_socket socket;
  uint16_t port = 0;
};

std::optional<Listener> Listener::Open(const std::string& host, uint16_t port) {
  if (!detail::NetworkReady()) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return std::nullopt;
  unique_socket socket = detail::OpenListeningSocket();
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

bool Listener::AcceptAndAnswer(const Answer& answer, std::chrono::milliseconds limit) {
  const unique_socket connection = detail::Accept(impl_->socket);
  if (!connection) return false;
  const auto request = ReceiveAll(connection, Clock::now() + limit);
  // The answer may take its time (a password hash, say); the client's
  // patience is its own affair, so sending gets a limit of its own.
  if (request) SendAll(connection, answer(*request), Clock::now() + limit);
  return true;
}

}  // namespace platform::net
