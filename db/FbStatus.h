#pragma once
// The client's status vector, checked after every call: an error becomes
// zz::Error with the client's own text, DbLinkError when the link failed.
#include <firebird/Interface.h>

#include <string>

namespace zz {

class FbStatus {
public:
    FbStatus();
    ~FbStatus();
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    // Pass this to the client's calls.
    Firebird::CheckStatusWrapper* operator->() { return &wrapper_; }
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }

    bool Failed() const;
    // The failure is the link's (network, shutdown), not the statement's.
    bool LinkLost() const;
    // Throws zz::Error with the client's text (DbLinkError when LinkLost).
    void Check();
    std::string Text();
    void Clear() { wrapper_.init(); }

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

}  // namespace zz

namespace zz {

// Owns one reference to a client interface and releases it at the end.
template <typename T>
class FbRef {
public:
    FbRef() = default;
    explicit FbRef(T* p) : p_(p) {}
    ~FbRef() { reset(); }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;
    FbRef(FbRef&& other) noexcept : p_(other.release()) {}
    FbRef& operator=(FbRef&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference over (for calls that release it themselves).
    T* release() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(T* p = nullptr) {
        if (p_) {
            p_->release();
        }
        p_ = p;
    }

private:
    T* p_ = nullptr;
};

}  // namespace zz
