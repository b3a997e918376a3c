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

// What a child started ahead of its job gets ready for: a script child
// loads the PHP runtime and starts it for phpDir before the job comes.
struct GeneratorPreparation {
    GeneratorKind kind = GeneratorKind::Native;
    std::string phpDir;  // scripts only

    bool operator==(const GeneratorPreparation&) const = default;
};

inline constexpr std::uint32_t kMaxPreparationPayload = 64u * 1024u;

void WritePreparation(PayloadWriter& out, const GeneratorPreparation& preparation);
// Throws zz::Error on a malformed preparation.
GeneratorPreparation ReadPreparation(PayloadReader& in);

// The library of a native job's plugin as the job names it: the file
// pluginsDir + plugName. A native child may load it ahead of the job, once
// the job that runs it is under way.
struct PluginLibrary {
    std::string pluginsDir;
    std::string plugName;

    bool operator==(const PluginLibrary&) const = default;
};

void WritePluginLibrary(PayloadWriter& out, const PluginLibrary& library);
// Throws zz::Error on a malformed payload.
PluginLibrary ReadPluginLibrary(PayloadReader& in);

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

// Runs an empty request and its result through this process's side of the
// codec once. A child that does it while it waits finds the code and memory
// of its job's own pass mapped already: a fresh process pays a page fault
// for each page it touches first.
void RehearseRequestAndResult();

// The largest frame the server takes from a child running info: a result
// with info's record and a failure message of a log line's length, or a log
// line. Anything larger is refused unread.
std::uint32_t ChildFrameLimit(const TGenerateInfo& info);

}  // namespace zz
