#pragma once
// A working folder of its own per test, a window link that keeps the log rows,
// and a zeroed generation record with helpers to fill its text fields.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/EventLog.h"
#include "sdk/zavuzada_plugin.h"
#include "tests/support/common/NullLink.h"
#include "tests/support/peers/TempFolder.h"

namespace zz::delivery_test {

// text[N] from a UTF-8 text, cut to N Windows-1250 characters as the loaders do.
template <std::size_t M>
void SetField(unsigned char (&field)[M], const std::string& utf8) {
    const std::string bytes = ToCp1250(utf8).substr(0, M - 1);
    std::memset(field, 0, M);
    field[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(field + 1, bytes.data(), bytes.size());
}

inline std::unique_ptr<TGenerateInfo> NewInfo(const std::string& dir) {
    auto info = std::make_unique<TGenerateInfo>();
    std::memset(info.get(), 0, sizeof(TGenerateInfo));
    SetField(info->Dir, dir);
    info->ExDok.DokKlasa = ZZ_KLASA_D;
    return info;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Bytes that deflate cannot shrink.
inline std::string NoiseBytes(std::size_t n, unsigned seed) {
    std::string out(n, '\0');
    for (auto& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLog::Instance().Attach(&link_);
        EventLog::Instance().Clear();
    }
    void TearDown() override {
        EventLog::Instance().Detach();
        EventLog::Instance().Clear();
    }
    // Log rows without their time stamps, with their kind letter first: "L text".
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const auto& row : EventLog::Instance().Rows())
            lines.push_back(std::string(1, row.kind) + " " +
                            row.text.substr(row.text.find(": ") + 2));
        return lines;
    }
    static std::string AllLog() {
        std::string all;
        for (const auto& line : LogLines())
            all += line + "\n";
        return all;
    }
    const std::string& Dir() const { return dir_.Path(); }

    test::TempFolder dir_{"zz-job"};
    test::NullLink link_;
};

}  // namespace zz::delivery_test
