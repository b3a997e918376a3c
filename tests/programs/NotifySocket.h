#pragma once
// A socket of the test's own in the place of systemd's notification socket:
// a server started with Environment() sends it what it tells the service
// manager (sd_notify), and the test reads it back.
#include <mutex>
#include <string>
#include <vector>

namespace zz::test {

class NotifySocket {
public:
    // Binds a datagram socket at path (a file that must not exist yet).
    explicit NotifySocket(std::string path);
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    // "NOTIFY_SOCKET=<path>" for ServerOptions::environment.
    std::string Environment() const { return "NOTIFY_SOCKET=" + path_; }
    // Every message received so far, oldest first, but the watchdog's.
    std::vector<std::string> Messages();
    // The values of the STATUS= lines so far, oldest first.
    std::vector<std::string> States();
    // The last of States(), or "" before the first.
    std::string State();
    bool Told(const std::string& line);  // some message holds this line

private:
    std::string path_;
    int fd_ = -1;
    std::mutex lock_;
    std::vector<std::string> messages_;
};

}  // namespace zz::test
