// Test entry of the window suites: an offscreen QApplication, a program
// folder and a wake-up event name of this process only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bool ownHome = false;
    if (std::getenv("ZAVUZADA_HOME") == nullptr) {
        char pattern[] = "/tmp/zz-gui-XXXXXX";
        const char* home = mkdtemp(pattern);
        if (home == nullptr)
            return 2;
        setenv("ZAVUZADA_HOME", (std::string(home) + "/").c_str(), 1);
        ownHome = true;
    }
    if (std::getenv("ZAVUZADA_EVENT_NAME") == nullptr)
        setenv("ZAVUZADA_EVENT_NAME", ("/zz-gui-" + std::to_string(getpid())).c_str(), 1);

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (ownHome) {
        std::error_code ignored;
        std::filesystem::remove_all(std::getenv("ZAVUZADA_HOME"), ignored);
    }
    return result;
}
