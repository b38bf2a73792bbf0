#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1, inside the test process: every request is recorded
// and answered by the script (keep-alive, one thread a connection). It can start closed (its port
// refuses connections until open()) and hold an answer back until the client gives up.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace talvori::test {

struct SeenRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body{};
    int connection = 0;  // which accepted connection carried it, from 1

    // The body's form fields, decoded, in their order.
    std::vector<std::pair<std::string, std::string>> form() const;
};

struct Reply {
    int status = 201;
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};
    bool hang = false;  // never answer: hold the connection until the client closes it
};

inline Reply created() {
    return {};
}

class ScriptedHttpServer {
  public:
    using Script = std::function<Reply(const SeenRequest&)>;

    explicit ScriptedHttpServer(Script script, bool open_now = true);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    // Starts listening on the port, which refused connections until now.
    void open();
    int port() const { return port_; }
    std::string url() const;

    std::vector<SeenRequest> requests() const;
    std::size_t request_count() const;
    int connections() const { return connections_; }
    // Waits until count requests have arrived; false after the deadline.
    bool wait_for_requests(std::size_t count,
                           std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
    // Waits until a held request's connection was closed by the client; false after the deadline.
    bool wait_for_hang_closed(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

  private:
    void accept_loop();
    void serve(int fd, int connection);
    bool read_request(int fd, std::string& buffer, SeenRequest& request);
    void hold(int fd);

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<SeenRequest> requests_;
    int hangs_closed_ = 0;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace talvori::test
