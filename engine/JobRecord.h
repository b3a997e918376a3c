#pragma once
// One row of VEX_JOB with every column the views show, read from a select
// over the table by column name: the window's rows and the dashboard's
// pages are built from it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zz {

class TQuery;

struct JobRecord {
    std::int64_t jobId = 0;
    std::string dokument;
    std::int64_t kon = 0;
    // Days since 1899-12-30 with the time of day as fraction; none when NULL.
    std::optional<double> data;
    std::optional<double> dataGen;
    std::optional<double> dataSent;
    std::string status;
    std::string errMsg;
    std::int64_t attempts = 0;      // failed delivery attempts
    std::optional<double> nextTry;  // the next delivery attempt
};

// Reads the remaining rows of an opened select over VEX_JOB; columns the
// select does not list stay empty. Throws the database's error.
std::vector<JobRecord> ReadJobRecords(TQuery& query);

// "yyyy-mm-dd hh:mm:ss", as the job views show dates; "" for none.
std::string JobDateText(const std::optional<double>& days);

}  // namespace zz
