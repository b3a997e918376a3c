#pragma once
// Framing of the conversation between the server and its generator child
// over one stream socket: each frame is a type byte, a 32-bit little-endian
// payload length and the payload. Payloads are built and read with the
// two small codecs below. The server reads with a deadline and a size limit,
// so that a child that hangs or announces a huge frame cannot hold it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

enum class FrameType : std::uint8_t {
    Prepare = 'P',    // server -> child: the kind of job to get ready for
    Preload = 'O',    // server -> child: the native plugin library to load ahead
    Ready = 'W',      // child -> server: done with a Prepare or Preload
    Request = 'Q',    // server -> child: the job to run
    Log = 'L',        // child -> server: a log line (kind + message)
    LogError = 'R',   // child -> server: an error line (source + message)
    Result = 'D',     // child -> server: the outcome and the record as left
    Declined = 'N',   // child -> server: the job is not for the library loaded ahead
    ForkServe = 'F',  // server -> child: become the fork server of script children
    Fork = 'K',       // server -> fork server: one byte, a new child's channel passed along
    Forked = 'I',     // forked child -> server: its process id, first on its channel
};

using DeadlineClock = std::chrono::steady_clock;
// No value: wait as long as it takes.
using Deadline = std::optional<DeadlineClock::time_point>;

class PayloadWriter;

// false when the peer is gone, the stream broke or the deadline passed.
bool SendFrame(int fd, FrameType type, std::string_view payload, const Deadline& deadline = {});
// A frame without payload.
inline bool SendFrame(int fd, FrameType type) {
    return SendFrame(fd, type, std::string_view());
}
// The same with the payload's parts (PayloadWriter::Parts), sent in one go.
bool SendFrame(int fd, FrameType type, const PayloadWriter& payload, const Deadline& deadline = {});

enum class FrameRead { Frame, End, Timeout };

// End at a clean end of stream before a frame, Timeout when the deadline
// passed first. Throws zz::Error on a frame cut short or one announcing more
// than maxPayload bytes (refused before anything of that size is allocated).
FrameRead ReceiveFrame(int fd, FrameType& type, std::string& payload, std::uint32_t maxPayload,
                       const Deadline& deadline = {});

class PayloadWriter {
public:
    void U8(std::uint8_t value) { data_.push_back(static_cast<char>(value)); }
    void U32(std::uint32_t value);
    void Text(std::string_view text);  // length + bytes
    void Raw(const void* bytes, std::size_t size);
    // Adds size bytes at bytes without copying them: they go out from where
    // they are, so they must stay as they are until the payload is sent.
    void Borrow(const void* bytes, std::size_t size);
    void Reserve(std::size_t size) { data_.reserve(size); }

    // The bytes written, borrowed ones left out: the whole payload of a
    // writer that borrowed nothing.
    const std::string& Data() const { return data_; }
    // The whole payload as its parts in order, borrowed ones where they are.
    std::vector<std::string_view> Parts() const;
    // The whole payload in one piece.
    std::string Joined() const;

private:
    struct Borrowed {
        std::size_t at;  // in data_
        std::string_view bytes;
    };

    std::string data_;
    std::vector<Borrowed> borrowed_;
};

// Reading past the end throws zz::Error.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view data) : data_(data) {}
    std::uint8_t U8();
    std::uint32_t U32();
    std::string Text();
    void Raw(void* bytes, std::size_t size);
    std::string_view Take(std::size_t size);
    bool AtEnd() const { return pos_ == data_.size(); }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

}  // namespace zz
