// The incidents' mails over time: one to open, the failures that follow at
// most once per delay, one to close; incidents apart from each other.
#include <functional>

#include <gtest/gtest.h>

#include "engine/alerts/AlertBook.h"

namespace zz {
namespace {

using namespace std::chrono_literals;

TEST(AlertBookTest, FailuresOfOneIncidentGoOutAtMostOncePerDelay) {
    AlertBook book;
    const IncidentKey module{IncidentKind::Module, "3"};
    const IncidentKey database{IncidentKind::Database, ""};
    const auto t0 = AlertBook::Clock::now();
    const auto failure = [](int job) {
        return AlertFailure{job, 1, "WZ 1/2026", "smtp @host:25", "odrzucony", "teraz"};
    };
    const struct {
        const char* step;
        std::function<std::vector<AlertMail>()> action;
        std::vector<std::string> subjects;  // what the step sends, in part
    } steps[] = {
        {"first failure", [&] { return book.Failure(module, failure(1), t0); }, {"Awaria: moduł"}},
        {"second failure", [&] { return book.Failure(module, failure(2), t0 + 1min); }, {}},
        {"another incident",
         [&] { return book.Failure(database, failure(0), t0 + 2min); },
         {"Awaria: baza danych"}},
        {"before the delay", [&] { return book.Due(t0 + 14min, 15min); }, {}},
        {"after the delay", [&] { return book.Due(t0 + 15min, 15min); }, {"Awaria trwa: moduł"}},
        {"nothing new", [&] { return book.Due(t0 + 31min, 15min); }, {}},
        {"third failure", [&] { return book.Failure(module, failure(3), t0 + 32min); }, {}},
        {"success",
         [&] { return book.Success(module, failure(4), t0 + 33min); },
         {"Koniec awarii: moduł"}},
        {"success again", [&] { return book.Success(module, failure(5), t0 + 34min); }, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const std::vector<AlertMail> mails = step.action();
        ASSERT_EQ(mails.size(), step.subjects.size());
        for (std::size_t n = 0; n < mails.size(); ++n) {
            EXPECT_NE(mails[n].subject.find(step.subjects[n]), std::string::npos)
                << mails[n].subject;
        }
    }
    EXPECT_EQ(book.Open(), std::vector<std::string>{"baza danych"});

    // An incident that fails every few seconds for hours lists the first
    // failures of each mail and counts the rest.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        book.Failure(database, failure(0), t0 + 40min);
    }
    const std::vector<AlertMail> due = book.Due(t0 + 60min, 15min);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_NE(due[0].body.find("oraz 980 kolejnych błędów"), std::string::npos) << due[0].body;
}

}  // namespace
}  // namespace zz
