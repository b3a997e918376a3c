#include "db/FbEventListener.h"

#include <firebird/Interface.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "db/FbConnection.h"
#include "db/FbStatus.h"
#include "db/TcpProbe.h"

namespace zz {

namespace {

using namespace std::chrono_literals;
using Firebird::CheckStatusWrapper;

constexpr auto kPingInterval = 5s;
constexpr auto kRetryDelay = 2s;

// The event parameter block of one event with its count: version, name
// length, name, 4-byte little-endian count.
std::vector<unsigned char> EventBlock(const std::string& name) {
    std::vector<unsigned char> block{1, static_cast<unsigned char>(name.size())};
    block.insert(block.end(), name.begin(), name.end());
    block.insert(block.end(), 4, 0);
    return block;
}

// Receives the client's callbacks, on a thread of the client.
class EventCallback : public Firebird::IEventCallbackImpl<EventCallback, CheckStatusWrapper> {
public:
    void addRef() override { ++refs_; }
    int release() override { return --refs_; }  // owned by the listener, never deleted here

    void eventCallbackFunction(unsigned length, const ISC_UCHAR* events) override {
        {
            std::lock_guard guard(lock_);
            if (events != nullptr && length > 0) {
                result_.assign(events, events + length);
            }
            fired_ = true;
        }
        wake_.notify_all();
    }

    // Waits until the callback fired or the timeout passed; the updated
    // block (with the new count) goes into block.
    bool Wait(std::chrono::milliseconds timeout, std::vector<unsigned char>& block,
              const std::atomic<bool>& stop) {
        std::unique_lock guard(lock_);
        wake_.wait_for(guard, timeout, [&] { return fired_ || stop.load(); });
        if (!fired_) {
            return false;
        }
        fired_ = false;
        if (result_.size() == block.size()) {
            block = result_;
        }
        return true;
    }

    void Interrupt() { wake_.notify_all(); }

    void Reset() {
        std::lock_guard guard(lock_);
        fired_ = false;
    }

private:
    std::atomic<int> refs_{1};
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<unsigned char> result_;
    bool fired_ = false;
};

}  // namespace

struct FbEventListener::Impl {
    DbSettings database;
    std::string eventName;
    std::function<void()> onEvent;
    std::atomic<bool> stop{false};
    EventCallback callback;
    std::mutex stopLock;
    std::condition_variable stopped;
    std::thread thread;

    void Run() {
        while (!stop) {
            try {
                Listen();
            } catch (const std::exception&) {
                // The attachment failed or went away: made anew below.
            }
            std::unique_lock guard(stopLock);
            stopped.wait_for(guard, kRetryDelay, [this] { return stop.load(); });
        }
    }

    void Listen() {
        // An unreachable host is found in half a second, not after the
        // client's long connect timeout that would also hold up a stop.
        if (!ProbeDatabaseHost(database.databaseip)) {
            return;
        }
        FbConnection connection(database);
        connection.Attach();
        const std::string name = ToCp1250(eventName);
        std::vector<unsigned char> block = EventBlock(name);
        FbRef<Firebird::IEvents> events;
        // Cancels the registration before the attachment goes, whatever ends the loop.
        struct Cancel {
            FbRef<Firebird::IEvents>& events;
            ~Cancel() {
                if (events) {
                    FbStatus status;
                    events->cancel(status.get());
                    if (!status.Failed()) {
                        events.release();  // cancel released it
                    }
                }
            }
        } cancel{events};

        callback.Reset();
        for (;;) {
            FbStatus status;
            events.reset();  // a fired registration is spent
            events = FbRef<Firebird::IEvents>(connection.Attachment()->queEvents(
                status.get(), &callback, static_cast<unsigned>(block.size()), block.data()));
            status.Check();
            // The first callback of a registration reports the current count.
            while (!stop && !callback.Wait(kPingInterval, block, stop)) {
                FbStatus ping;
                connection.Attachment()->ping(ping.get());
                ping.Check();
            }
            if (stop) {
                return;
            }
            onEvent();
        }
    }
};

FbEventListener::FbEventListener(DbSettings database, std::string eventName,
                                 std::function<void()> onEvent)
    : impl_(std::make_unique<Impl>()) {
    impl_->database = std::move(database);
    impl_->eventName = std::move(eventName);
    impl_->onEvent = std::move(onEvent);
    impl_->thread = std::thread([this] { impl_->Run(); });
}

FbEventListener::~FbEventListener() {
    {
        std::lock_guard guard(impl_->stopLock);
        impl_->stop = true;
    }
    impl_->stopped.notify_all();
    impl_->callback.Interrupt();
    impl_->thread.join();
}

}  // namespace zz
