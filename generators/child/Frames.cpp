#include "generators/child/Frames.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Error.h"

namespace zz {

namespace {

constexpr std::uint32_t kMaxPayload = 512u * 1024u * 1024u;

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Returns the number of bytes read (less than size only at end of stream).
std::size_t ReceiveAll(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::recv(fd, data + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void PutU32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t GetU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}

}  // namespace

bool SendFrame(int fd, FrameType type, std::string_view payload) {
    char header[5];
    header[0] = static_cast<char>(type);
    PutU32(header + 1, static_cast<std::uint32_t>(payload.size()));
    return SendAll(fd, header, sizeof header) && SendAll(fd, payload.data(), payload.size());
}

bool ReceiveFrame(int fd, FrameType& type, std::string& payload) {
    char header[5];
    const std::size_t got = ReceiveAll(fd, header, sizeof header);
    if (got == 0) {
        return false;
    }
    if (got < sizeof header) {
        throw Error("Przerwana ramka procesu generatora");
    }
    const std::uint32_t size = GetU32(header + 1);
    if (size > kMaxPayload) {
        throw Error("Zbyt duża ramka procesu generatora");
    }
    type = static_cast<FrameType>(header[0]);
    payload.resize(size);
    if (ReceiveAll(fd, payload.data(), size) < size) {
        throw Error("Przerwana ramka procesu generatora");
    }
    return true;
}

void PayloadWriter::U32(std::uint32_t value) {
    char bytes[4];
    PutU32(bytes, value);
    data_.append(bytes, 4);
}

void PayloadWriter::Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    data_.append(text);
}

void PayloadWriter::Raw(const void* bytes, std::size_t size) {
    data_.append(static_cast<const char*>(bytes), size);
}

std::string_view PayloadReader::Take(std::size_t size) {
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
    const std::uint32_t size = U32();
    return std::string(Take(size));
}

void PayloadReader::Raw(void* bytes, std::size_t size) {
    const auto piece = Take(size);
    std::memcpy(bytes, piece.data(), size);
}

}  // namespace zz
