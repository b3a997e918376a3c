#pragma once
// What the benchmarks of the dashboard share: the HTTP listener with the
// dashboard in this process (as zavuzada-server has it) on a free loopback
// port, a web user, and a real headless Chromium logged in and watching a
// page (bench/web/watch_page.py), as an operator's browser would.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "config/Config.h"
#include "config/WebUsers.h"
#include "web/HttpListener.h"
#include "web/dashboard/Dashboard.h"

namespace zz::bench {

inline constexpr const char* kBenchWebUser = "pomiar";
inline constexpr const char* kBenchWebPassword = "Hasło pomiaru 1";

struct DashboardBench {
    DashboardBench() {
        ConfigValues values = AppConfig().Values();
        values.webusers[kBenchWebUser] = HashWebPassword(kBenchWebPassword);
        AppConfig().SetValues(values);
        auto routes = std::make_shared<HttpRoutes>();
        RegisterDashboard(*routes);
        HttpListenerOptions options;
        options.address = HttpAddress::Parse("127.0.0.1:0");
        listener = std::make_unique<HttpListener>(
            options, [routes](const HttpRequest& request) { return routes->Dispatch(request); });
        url = "http://127.0.0.1:" + std::to_string(listener->Port());
    }
    std::unique_ptr<HttpListener> listener;
    std::string url;
};

// A headless Chromium logged in on the page path of url, refreshing it as
// the page's own script does, until this object goes; at the lowest CPU
// priority.
class BrowserWatching {
public:
    BrowserWatching(const std::string& url, const std::string& path, const std::string& ready) {
        std::filesystem::remove(ready);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            // An operator's browser runs on a desktop of its own: here it
            // takes only the time the server leaves, so that what is measured
            // is the server's work for it, not the browser's.
            setpriority(PRIO_PROCESS, 0, 19);
            execl("/usr/bin/python3", "python3", ZZ_WATCH_SCRIPT, url.c_str(), kBenchWebUser,
                  kBenchWebPassword, path.c_str(), ready.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(ready)) {
            if (std::chrono::steady_clock::now() > deadline ||
                waitpid(pid_, nullptr, WNOHANG) != 0) {
                throw std::runtime_error("the browser did not open " + path);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~BrowserWatching() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    BrowserWatching(const BrowserWatching&) = delete;
    BrowserWatching& operator=(const BrowserWatching&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace zz::bench
