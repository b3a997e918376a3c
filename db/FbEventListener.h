#pragma once
// Listens for one Firebird event (POST_EVENT in a trigger) on an attachment of
// its own and calls back on every posting, from a thread of its own. A lost
// attachment is noticed by a periodic ping and made anew, so the listener
// outlives server restarts; it never throws and never logs.
#include <functional>
#include <memory>
#include <string>

#include "db/DbSettings.h"

namespace zz {

class FbEventListener {
public:
    // onEvent runs on the listener's thread; it also runs once after every
    // (re)attachment, since postings may have been missed meanwhile.
    FbEventListener(DbSettings database, std::string eventName, std::function<void()> onEvent);
    ~FbEventListener();  // stops the thread and cancels the registration
    FbEventListener(const FbEventListener&) = delete;
    FbEventListener& operator=(const FbEventListener&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zz
