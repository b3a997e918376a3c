#pragma once
// A file descriptor handed to another process over a local stream socket
// (SCM_RIGHTS), riding on a single byte: how the server gives the fork
// server the channel of the child it is to fork.
#include <cstdint>

#include "generators/child/FileDescriptor.h"

namespace zz {

// Sends the byte tag with a copy of fd. false when the peer is gone or the
// socket broke. Never blocks longer than the socket's buffer is full.
bool SendDescriptor(int socket, std::uint8_t tag, int fd);

// Reads one byte and the descriptor that came with it (close-on-exec). No
// descriptor (-1) at the end of the stream, on an error, or when the byte
// is not tag or carried none.
FileDescriptor ReceiveDescriptor(int socket, std::uint8_t tag);

}  // namespace zz
