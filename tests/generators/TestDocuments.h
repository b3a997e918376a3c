#pragma once
// Generation records built in memory: one document of each class with
// Polish letters, prices, dates and positions, as a load would fill them.
#include <memory>
#include <string>

#include "documents/FieldKinds.h"
#include "sdk/zavuzada_plugin.h"

namespace zz::test {

// 2009-03-07 and 2009-03-21 as day counts.
inline constexpr double kData = 39879.0;
inline constexpr double kTermin = 39893.0;

struct TestRecord {
    TestRecord();
    std::unique_ptr<TGenerateInfo> info;
    DokStorage storage;
    TGenerateInfo& operator*() { return *info; }
    TGenerateInfo* operator->() { return info.get(); }
};

// klasa: 'D', 'E', 'L' or 'N'. dir: the working folder ending with '/'.
// D and E: FV123, customer 7 "Hurtownia Żółw", 3 positions (the first at
// 12.50 net, quantity 2). L: ZD9 of supplier 5 with 2 positions whose string
// fields are filled. N: OF4 of customer 8 with 2 positions.
// Every header has the warehouse symbol M1.
std::unique_ptr<TestRecord> MakeRecord(char klasa, const std::string& dir);

// A UTF-8 text as the Windows-1250 bytes records and variables carry.
std::string Cp(const std::string& utf8);

}  // namespace zz::test
