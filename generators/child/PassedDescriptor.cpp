/*
 * Passes one descriptor as SCM_RIGHTS ancillary data beside one data byte on a Unix stream socket.
 * DescriptorMessage sets up the msghdr both directions use: a one-byte iovec and a control buffer
 * for exactly one int. The byte is a tag the receiver compares with the one it expects, so a stray
 * message yields no descriptor.
 */
#include "generators/child/PassedDescriptor.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace zz {

namespace {

// One byte of data with room for one descriptor beside it.
struct DescriptorMessage {
    explicit DescriptorMessage(std::uint8_t* byte) : data{byte, 1} {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    // message points into this object's own members, so a copy would point into the original's
    // buffers.
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;

    iovec data;
    // The alignment lets CMSG_FIRSTHDR treat the buffer's start as a cmsghdr; CMSG_SPACE includes
    // the padding.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
};

}  // namespace

bool SendDescriptor(int socket, std::uint8_t tag, int fd) {
    DescriptorMessage out(&tag);
    msghdr& message = out.message;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a closed peer into an error and a false result instead of SIGPIPE.
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

FileDescriptor ReceiveDescriptor(int socket, std::uint8_t tag) {
    std::uint8_t byte = 0;
    DescriptorMessage in(&byte);
    msghdr& message = in.message;
    ssize_t got;
    do {
        // MSG_CMSG_CLOEXEC marks the received descriptor close-on-exec as it arrives.
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    FileDescriptor passed;
    // Headers are read only when exactly one byte came; if several match, the last one wins.
    for (cmsghdr* header = got == 1 ? CMSG_FIRSTHDR(&message) : nullptr; header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int))) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
            passed = FileDescriptor(fd);
        }
    }
    // A wrong byte drops any descriptor that came with it.
    return byte == tag ? std::move(passed) : FileDescriptor();
}

}  // namespace zz
