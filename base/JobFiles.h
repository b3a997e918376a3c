#pragma once
// The documents of a job's working folder, as the footer, the packing and
// the senders take them: regular files of the folder itself only. A
// symbolic link, a device, a fifo or a socket that a generator left there is
// never followed, read or written: it fails the job with a message naming it,
// so that nothing outside the folder is sent or changed and no endless
// device stalls the server.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace zz {

// The names of ListFiles(dir, "*"); throws zz::Error naming the first entry
// that is neither a regular file nor a folder.
std::vector<std::string> ListJobFiles(const std::string& dir);

// An open document: its descriptor (owned until released) and size.
class JobFile {
public:
    JobFile(int fd, off_t size) : fd_(fd), size_(size) {}
    ~JobFile();
    JobFile(JobFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
    JobFile& operator=(JobFile&&) = delete;
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;

    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    off_t Size() const { return size_; }

private:
    int fd_;
    off_t size_;
};

// Opens path for reading, or for appending when append is set, without
// following a link in its place and without waiting on a fifo; throws
// zz::Error with the file system's text, or naming what the entry is when
// it is not a regular file.
JobFile OpenJobFile(const std::string& path, bool append = false);

}  // namespace zz
