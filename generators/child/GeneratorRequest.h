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

}  // namespace zz
