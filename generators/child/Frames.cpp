/*
 * Frames on a stream socket are one type byte, a four-byte little-endian payload length, and then
 * the payload. A send gathers the header and the payload pieces into sendmsg calls. A receive
 * reads the header, checks the length against the caller's bound, then reads the payload. Every
 * blocking step waits in poll under one deadline. PayloadWriter joins its own buffer with borrowed
 * byte ranges at recorded offsets, and PayloadReader takes the fields back in the same order,
 * throwing on a short payload.
 */
#include "generators/child/Frames.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "base/Error.h"

namespace zz {

namespace {

// Waits until fd is ready for events; false when the deadline passed first.
// An error or hang-up counts as ready: the next call on fd reports it.
bool WaitReady(int fd, short events, const Deadline& deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - DeadlineClock::now())
                    .count();
            if (left <= 0) {
                return false;
            }
            // A far deadline is clamped to INT_MAX milliseconds, the widest timeout poll takes;
            // the loop then simply waits again.
            timeout = static_cast<int>(std::min<long long>(left, INT_MAX));
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, timeout);
        // An interrupted poll, or one that returned 0, loops and works out the time left again
        // rather than restarting the full wait.
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return true;
        }
    }
}

enum class Transfer { Done, End, Broken, Timeout };

// Both work on blocking and non-blocking sockets alike: each call that would
// block waits in poll, which is where the deadline is kept. The parts go out
// in as few calls as the socket takes, so that a peer woken by the first
// bytes finds the rest there too.
Transfer SendAll(int fd, iovec* parts, std::size_t count, const Deadline& deadline) {
    for (;;) {
        // Skipping empty pieces lets the loop return Done once every byte has gone, even when the
        // trailing pieces are empty.
        while (count > 0 && parts->iov_len == 0) {
            ++parts;
            --count;
        }
        if (count == 0) {
            return Transfer::Done;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a closed peer into EPIPE, and so Broken, instead of SIGPIPE.
        // MSG_DONTWAIT makes even a blocking socket return EAGAIN, so the wait happens in poll
        // under the deadline.
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!WaitReady(fd, POLLOUT, deadline)) {
                    return Transfer::Timeout;
                }
                continue;
            }
            return Transfer::Broken;
        }
        // Example: pieces of 5 and 10 bytes with sent = 8 leave the first piece empty and skipped,
        // and the second piece starting 3 bytes in with 7 bytes left.
        for (auto left = static_cast<std::size_t>(sent); left > 0;) {
            const std::size_t step = std::min(left, parts->iov_len);
            parts->iov_base = static_cast<char*>(parts->iov_base) + step;
            parts->iov_len -= step;
            left -= step;
            if (parts->iov_len == 0) {
                ++parts;
                --count;
            }
        }
    }
}

// done counts the bytes read; End or Broken with done < size when the stream
// ended or broke first.
Transfer ReceiveAll(int fd, char* data, std::size_t size, std::size_t& done,
                    const Deadline& deadline) {
    done = 0;
    while (done < size) {
        const ssize_t got = ::recv(fd, data + done, size - done, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!WaitReady(fd, POLLIN, deadline)) {
                    return Transfer::Timeout;
                }
                continue;
            }
            return Transfer::Broken;
        }
        // A zero read is the peer's orderly close; done tells the caller whether it came between
        // frames or in the middle of one.
        if (got == 0) {
            return Transfer::End;
        }
        done += static_cast<std::size_t>(got);
    }
    return Transfer::Done;
}

void PutU32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The least significant byte goes first, so 0x01020304 is written as bytes 04 03 02 01
        // whatever the host's byte order.
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t GetU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Casting through unsigned char keeps a byte such as 0xFF from sign-extending into the
        // higher bytes.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}

bool SendParts(int fd, FrameType type, const std::vector<std::string_view>& payload,
               const Deadline& deadline) {
    std::size_t size = 0;
    std::vector<iovec> parts(1 + payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        parts[i + 1] = {const_cast<char*>(payload[i].data()), payload[i].size()};
        size += payload[i].size();
    }
    char header[5];
    header[0] = static_cast<char>(type);
    PutU32(header + 1, static_cast<std::uint32_t>(size));
    parts[0] = {header, sizeof header};
    return SendAll(fd, parts.data(), parts.size(), deadline) == Transfer::Done;
}

}  // namespace

bool SendFrame(int fd, FrameType type, std::string_view payload, const Deadline& deadline) {
    return SendParts(fd, type, {payload}, deadline);
}

bool SendFrame(int fd, FrameType type, const PayloadWriter& payload, const Deadline& deadline) {
    return SendParts(fd, type, payload.Parts(), deadline);
}

FrameRead ReceiveFrame(int fd, FrameType& type, std::string& payload, std::uint32_t maxPayload,
                       const Deadline& deadline) {
    char header[5];
    std::size_t got = 0;
    Transfer transfer = ReceiveAll(fd, header, sizeof header, got, deadline);
    if (transfer == Transfer::Timeout) {
        return FrameRead::Timeout;
    }
    if (transfer != Transfer::Done) {
        // A stream that ended before any header byte is a clean end between frames; a partial
        // header is a broken frame.
        if (got == 0) {
            return FrameRead::End;
        }
        throw Error("Przerwana ramka procesu generatora");
    }
    const std::uint32_t size = GetU32(header + 1);
    // The length is checked before resize, so a size stated by the peer can never make the
    // receiver allocate more than maxPayload.
    if (size > maxPayload) {
        throw Error("Ramka procesu generatora ma " + std::to_string(size) +
                    " bajtów, więcej niż dopuszczalne " + std::to_string(maxPayload));
    }
    type = static_cast<FrameType>(header[0]);
    payload.resize(size);
    transfer = ReceiveAll(fd, payload.data(), size, got, deadline);
    if (transfer == Transfer::Timeout) {
        return FrameRead::Timeout;
    }
    // After a complete header even an orderly end is an error, since the header promised size
    // bytes.
    if (transfer != Transfer::Done) {
        throw Error("Przerwana ramka procesu generatora");
    }
    return FrameRead::Frame;
}

void PayloadWriter::U32(std::uint32_t value) {
    char bytes[4];
    PutU32(bytes, value);
    data_.append(bytes, 4);
}

void PayloadWriter::Text(std::string_view text) {
    // Example: "ab" is written as 02 00 00 00 and then its two bytes, which is the order
    // PayloadReader::Text reads it in.
    U32(static_cast<std::uint32_t>(text.size()));
    data_.append(text);
}

void PayloadWriter::Raw(const void* bytes, std::size_t size) {
    data_.append(static_cast<const char*>(bytes), size);
}

void PayloadWriter::Borrow(const void* bytes, std::size_t size) {
    // Only a view and the current end of the own buffer are kept. The borrowed bytes must outlive
    // the send, and they come between what was appended before and after this call.
    borrowed_.push_back({data_.size(), std::string_view(static_cast<const char*>(bytes), size)});
}

std::vector<std::string_view> PayloadWriter::Parts() const {
    std::vector<std::string_view> parts;
    const std::string_view own(data_);
    std::size_t from = 0;
    for (const Borrowed& piece : borrowed_) {
        // Example: with own data "abcd" and one piece borrowed at offset 2, the parts are "ab",
        // the piece, then "cd".
        parts.push_back(own.substr(from, piece.at - from));
        parts.push_back(piece.bytes);
        from = piece.at;
    }
    parts.push_back(own.substr(from));
    return parts;
}

std::string PayloadWriter::Joined() const {
    std::string joined;
    for (const std::string_view part : Parts()) {
        joined.append(part);
    }
    return joined;
}

std::string_view PayloadReader::Take(std::size_t size) {
    // Comparing against the bytes left avoids the overflow that pos_ + size could reach with a
    // huge size read from a peer.
    if (size > data_.size() - pos_) {
        throw Error("Niekompletne dane procesu generatora");
    }
    const auto piece = data_.substr(pos_, size);
    pos_ += size;
    return piece;
}

std::uint8_t PayloadReader::U8() {
    return static_cast<std::uint8_t>(Take(1)[0]);
}

std::uint32_t PayloadReader::U32() {
    return GetU32(Take(4).data());
}

std::string PayloadReader::Text() {
    // The length comes from the payload itself, so a length larger than what remains makes Take
    // throw.
    const std::uint32_t size = U32();
    return std::string(Take(size));
}

void PayloadReader::Raw(void* bytes, std::size_t size) {
    const auto piece = Take(size);
    std::memcpy(bytes, piece.data(), size);
}

}  // namespace zz
