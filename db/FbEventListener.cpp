#include "db/FbEventListener.h"

#include <firebird/Interface.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Encoding.h"
#include "db/FbConnection.h"
#include "db/FbStatus.h"
#include "db/OperationDeadline.h"
#include "db/TcpProbe.h"

namespace zz {

namespace {

using namespace std::chrono_literals;
using Firebird::CheckStatusWrapper;

// The poll finds what a lost attachment missed; the ping only notices the loss.
constexpr auto kPingInterval = 15s;
constexpr auto kRetryDelay = 2s;
// A server whose event connection cannot be made (a firewall between) is not
// asked again every few seconds: the poll finds the jobs meanwhile.
constexpr auto kEventsRefusedDelay = 60s;
constexpr auto kDetachWait = 300ms;

// The event parameter block of one event with its count: version, name
// length, name, 4-byte little-endian count.
std::vector<unsigned char> EventBlock(const std::string& name) {
    std::vector<unsigned char> block{1, static_cast<unsigned char>(name.size())};
    block.insert(block.end(), name.begin(), name.end());
    block.insert(block.end(), 4, 0);
    return block;
}

// The count of the block's one event.
std::uint32_t EventCount(const std::vector<unsigned char>& block) {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < 4 && i < block.size(); ++i) {
        count |= std::uint32_t(block[block.size() - 4 + i]) << (8 * i);
    }
    return count;
}

// Receives the client's callbacks, on a thread of the client.
class EventCallback : public Firebird::IEventCallbackImpl<EventCallback, CheckStatusWrapper> {
public:
    void addRef() override { ++refs_; }
    int release() override { return --refs_; }  // owned by the listener, never deleted here

    void eventCallbackFunction(unsigned length, const ISC_UCHAR* events) override {
        // The client calls back with nothing when a registration is released
        // or cancelled: no event was posted then.
        if (events == nullptr || length == 0) {
            return;
        }
        {
            std::lock_guard guard(lock_);
            result_.assign(events, events + length);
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
    // The attachment whose calls a stop aborts, while Listen has one.
    std::mutex attachmentLock;
    Firebird::IAttachment* attachment = nullptr;
    bool ended = false;          // under stopLock
    bool eventsRefused = false;  // the last registration failed

    void Run() {
        const DeadlineScope::StopFlag stopFlag(stop);
        while (!stop) {
            eventsRefused = false;
            try {
                Listen();
            } catch (const std::exception&) {
                // The attachment failed or went away: made anew below.
            }
            std::unique_lock guard(stopLock);
            stopped.wait_for(guard, eventsRefused ? kEventsRefusedDelay : kRetryDelay,
                             [this] { return stop.load(); });
        }
        {
            std::lock_guard guard(stopLock);
            ended = true;
        }
        stopped.notify_all();
    }

    void Listen() {
        // An unreachable host is found in half a second, not after the
        // client's long connect timeout that would also hold up a stop.
        if (!ProbeDatabaseHost(database.databaseip)) {
            return;
        }
        FbConnection connection(database);
        connection.Attach();
        struct Published {
            Impl& impl;
            Published(Impl& i, Firebird::IAttachment* a) : impl(i) { Set(a); }
            ~Published() { Set(nullptr); }
            void Set(Firebird::IAttachment* a) {
                std::lock_guard guard(impl.attachmentLock);
                impl.attachment = a;
            }
        } published{*this, connection.Attachment()};
        const std::string name = ToCp1250(eventName);
        std::vector<unsigned char> block = EventBlock(name);
        FbRef<Firebird::IEvents> events;
        // Cancels the registration before the attachment goes, whatever ends the loop.
        struct Cancel {
            FbRef<Firebird::IEvents>& events;
            ~Cancel() {
                if (events) {
                    FbStatus status;
                    const DeadlineScope deadline(attachment, host);
                    events->cancel(status.get());
                    if (!status.Failed()) {
                        events.release();  // cancel released it
                    }
                }
            }
            Firebird::IAttachment* attachment;
            std::string host;
        } cancel{events, connection.Attachment(), database.databaseip};

        callback.Reset();
        // Postings may have been missed while there was no attachment.
        bool missed = true;
        for (;;) {
            const std::uint32_t known = EventCount(block);
            {
                FbStatus status;
                const DeadlineScope deadline = connection.Watch();
                events.reset();  // a fired registration is spent
                events = FbRef<Firebird::IEvents>(connection.Attachment()->queEvents(
                    status.get(), &callback, static_cast<unsigned>(block.size()), block.data()));
                eventsRefused = status.Failed();
                status.Check();
            }
            // The first callback of a registration reports the current count.
            while (!stop && !callback.Wait(kPingInterval, block, stop)) {
                FbStatus ping;
                const DeadlineScope deadline = connection.Watch();
                connection.Attachment()->ping(ping.get());
                ping.Check();
            }
            if (stop) {
                return;
            }
            // Only a grown count is a posting; the first report of an
            // attachment may be the count of postings made before it.
            if (missed || EventCount(block) > known) {
                onEvent();
            }
            missed = false;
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
    {
        // A ping that waits on a dead link is ended after a moment, not at
        // its deadline; a healthy listener has detached by then.
        std::unique_lock guard(impl_->stopLock);
        if (!impl_->stopped.wait_for(guard, kDetachWait, [this] { return impl_->ended; })) {
            std::lock_guard attachmentGuard(impl_->attachmentLock);
            if (impl_->attachment != nullptr) {
                DeadlineScope::Abort(impl_->attachment);
            }
        }
    }
    impl_->thread.join();
}

}  // namespace zz
