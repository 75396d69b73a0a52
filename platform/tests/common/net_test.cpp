#include "platform/net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::net::Exchange;
using platform::net::Listener;

// A listener on a free loopback port that answers one connection in a thread
// of the test, echoing the request behind "got:", and keeps what it received.
class OneAnswer {
 public:
  OneAnswer() : listener_(Listener::Open("127.0.0.1", 0)) {
    if (!listener_) return;
    server_ = std::thread([this] {
      listener_->AcceptAndAnswer(
          [this](const std::string& request) {
            requests_.push_back(request);
            return "got:" + request;
          },
          5s);
      served_ = true;
    });
  }
  ~OneAnswer() { Finish(); }

  bool Ready() const { return listener_.has_value(); }
  uint16_t Port() const { return listener_->Port(); }
  // Waits until the one connection has been answered; what the server saw.
  const std::vector<std::string>& Requests() {
    Finish();
    return requests_;
  }

 private:
  void Finish() {
    if (!server_.joinable()) return;
    // A test that failed before it connected must not leave the server waiting.
    if (!served_) platform::net::CanConnect("127.0.0.1", Port(), 5s);
    server_.join();
  }

  std::optional<Listener> listener_;
  std::vector<std::string> requests_;
  std::atomic<bool> served_{false};
  std::thread server_;
};

TEST(NetExchange, TheServerAnswersTheWholeRequest) {
  using namespace std::string_literals;
  for (const std::string& request : {""s, "login\0user\0pass word\n"s, std::string(20000, 'x') + "end"}) {
    OneAnswer server;
    ASSERT_TRUE(server.Ready());
    EXPECT_EQ(Exchange("127.0.0.1", server.Port(), request, 5s), "got:" + request) << request.size();
    EXPECT_EQ(server.Requests(), std::vector<std::string>{request});
  }
}

TEST(NetExchange, AProbeIsAnsweredAsAnEmptyRequest) {
  OneAnswer server;
  ASSERT_TRUE(server.Ready());
  EXPECT_TRUE(platform::net::CanConnect("127.0.0.1", server.Port(), 5s));
  EXPECT_EQ(server.Requests(), std::vector<std::string>{""});
}

TEST(NetExchange, NoAnswerWithoutAServer) {
  auto listener = Listener::Open("127.0.0.1", 0);
  ASSERT_TRUE(listener.has_value());
  const uint16_t port = listener->Port();
  // Listening but never accepting: the connection opens, the answer never comes.
  EXPECT_EQ(Exchange("127.0.0.1", port, "request", 200ms), std::nullopt);
  listener.reset();
  // Nobody listening at all.
  EXPECT_EQ(Exchange("127.0.0.1", port, "request", 200ms), std::nullopt);
}

TEST(NetExchange, AnOversizedRequestIsDroppedUnanswered) {
  OneAnswer server;
  ASSERT_TRUE(server.Ready());
  // The server hangs up: the client sees the connection fail or end empty.
  EXPECT_EQ(Exchange("127.0.0.1", server.Port(), std::string(64 * 1024 + 1, 'x'), 5s).value_or(""), "");
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
