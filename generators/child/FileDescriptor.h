/*
 * Owns exactly one descriptor and allows only moves: a move hands the descriptor over and leaves
 * the source holding -1, so exactly one object closes it.
 */
#pragma once
// An owned file descriptor, closed when the object goes.
#include <unistd.h>

#include <utility>

namespace zz {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Without this check, a self-move would close the descriptor and then leave the object
        // holding -1.
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

}  // namespace zz
