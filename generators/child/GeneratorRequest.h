#pragma once
// The request the server sends its generator child, and the result it gets
// back.
#include <string>

#include "generators/GeneratorEnvironment.h"
#include "generators/child/Frames.h"
#include "generators/child/RecordCodec.h"

namespace zz {

struct GeneratorRequest {
    GeneratorKind kind = GeneratorKind::Native;
    std::string plugName;
    GeneratorEnvironment environment;
};

// The child takes the server's request as it comes: the server is trusted.
inline constexpr std::uint32_t kMaxRequestPayload = 512u * 1024u * 1024u;

void WriteRequest(PayloadWriter& out, const GeneratorRequest& request, const TGenerateInfo& info);
// Rebuilds the record into image; throws zz::Error on a malformed request.
GeneratorRequest ReadRequest(PayloadReader& in, RecordImage& image);

struct GeneratorOutcome {
    bool ok = true;
    std::string message;  // the failure's message, UTF-8
};

// image is null when the request could not be read: the server's record
// then stays as it was.
void WriteResult(PayloadWriter& out, const GeneratorOutcome& outcome, RecordImage* image);
// Copies the record back into info (when the child sent one) and returns the
// outcome.
GeneratorOutcome ApplyResult(PayloadReader& in, TGenerateInfo& info);

// The largest frame the server takes from a child running info: a result
// with info's record and a failure message of a log line's length, or a log
// line. Anything larger is refused unread.
std::uint32_t ChildFrameLimit(const TGenerateInfo& info);

}  // namespace zz
