// Built only while the configuration library has no sources of its own: the
// settings object that the fixture points at the test database, without a file.
#include "config/Config.h"

namespace zz {

TConfig::TConfig() = default;
TConfig::TConfig(NoLoad) {}
void TConfig::LoadConfig(const std::string&) {}
void TConfig::SaveConfig(const std::string&) {}

ConfigValues TConfig::Values() const {
    std::lock_guard<std::mutex> hold(lock_);
    return values_;
}

void TConfig::SetValues(const ConfigValues& values) {
    std::lock_guard<std::mutex> hold(lock_);
    values_ = values;
}

TConfig& AppConfig() {
    static TConfig config{TConfig::NoLoad{}};
    return config;
}

}  // namespace zz
