// Loopback TCP for the sandbox: the stand-in management server listens and
// answers; the probe and the stand-in administration library connect, and
// the library sends the server its requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// True when a TCP connection to host:port opens within the limit.
bool CanConnect(const std::string& host, uint16_t port, std::chrono::milliseconds limit);

// Sends `request` to host:port, ends its own side of the connection and gives
// everything the server sends back before it closes. Empty optional when no
// connection opens, or the answer is not complete, within the limit.
std::optional<std::string> Exchange(const std::string& host, uint16_t port, std::string_view request,
                                    std::chrono::milliseconds limit);

// A listening socket; move-only, closed on destruction.
class Listener {
 public:
  using Answer = std::function<std::string(const std::string& request)>;

  // Listens on host:port; port 0 picks a free one. Empty optional on failure.
  static std::optional<Listener> Open(const std::string& host, uint16_t port);
  Listener(Listener&&) noexcept;
  Listener& operator=(Listener&&) noexcept;
  ~Listener();
  uint16_t Port() const;
  // Accepts one connection, reads its request (all that the client sends
  // before it ends its side; a client that only connects, as CanConnect
  // does, sends ""), sends back what `answer` makes of it and closes. A
  // client that takes longer than the limit to send or to take the answer is
  // dropped unanswered. False when accepting failed.
  bool AcceptAndAnswer(const Answer& answer, std::chrono::milliseconds limit);

  struct Impl;

 private:
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
