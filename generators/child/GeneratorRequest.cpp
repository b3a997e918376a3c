/*
 * Encodes and decodes the messages between the server and its generator child: the preparation,
 * the plugin library to load ahead, the request and the result. The preparation and the request
 * both begin with the protocol version, and each reader checks it before reading anything else. A
 * request carries the kind byte, the plugin name and five environment texts, then the record
 * through RecordCodec. A result carries an ok byte, the message, a presence byte and, if present,
 * the record's fixed bytes. Each writer and its reader must keep the same field order.
 */
#include "generators/child/GeneratorRequest.h"

#include "base/Error.h"
#include "generators/child/BoundedLog.h"

namespace zz {

namespace {

// A reader whose value differs throws on the first word rather than misreading the fields after
// it.
constexpr std::uint32_t kProtocolVersion = 5;

// Only the two enum values pass: any other byte, e.g. 7, throws instead of becoming a
// GeneratorKind with no named value.
GeneratorKind ReadKind(PayloadReader& in) {
    const auto kind = in.U8();
    if (kind != static_cast<std::uint8_t>(GeneratorKind::Native) &&
        kind != static_cast<std::uint8_t>(GeneratorKind::Script)) {
        throw Error("Nieznany rodzaj generatora");
    }
    return static_cast<GeneratorKind>(kind);
}

}  // namespace

void WritePreparation(PayloadWriter& out, const GeneratorPreparation& preparation) {
    out.U32(kProtocolVersion);
    out.U8(static_cast<std::uint8_t>(preparation.kind));
    out.Text(preparation.phpDir);
}

GeneratorPreparation ReadPreparation(PayloadReader& in) {
    if (in.U32() != kProtocolVersion) {
        throw Error("Niezgodna wersja procesu generatora");
    }
    GeneratorPreparation preparation;
    preparation.kind = ReadKind(in);
    preparation.phpDir = in.Text();
    return preparation;
}

void WritePluginLibrary(PayloadWriter& out, const PluginLibrary& library) {
    out.Text(library.pluginsDir);
    out.Text(library.plugName);
}

PluginLibrary ReadPluginLibrary(PayloadReader& in) {
    PluginLibrary library;
    library.pluginsDir = in.Text();
    library.plugName = in.Text();
    return library;
}

void WriteRequest(PayloadWriter& out, const GeneratorRequest& request, const TGenerateInfo& info) {
    out.U32(kProtocolVersion);
    out.U8(static_cast<std::uint8_t>(request.kind));
    out.Text(request.plugName);
    const auto& env = request.environment;
    // ReadRequest fills these same five fields in this same order; the two brace lists must stay
    // in step.
    for (const std::string* text :
         {&env.pluginsDir, &env.phpDir, &env.exchangeDbfPath, &env.databaseIp, &env.databaseLoc}) {
        out.Text(*text);
    }
    WriteRecord(out, info);
}

GeneratorRequest ReadRequest(PayloadReader& in, RecordImage& image) {
    if (in.U32() != kProtocolVersion) {
        throw Error("Niezgodna wersja procesu generatora");
    }
    GeneratorRequest request;
    request.kind = ReadKind(in);
    request.plugName = in.Text();
    auto& env = request.environment;
    for (std::string* text :
         {&env.pluginsDir, &env.phpDir, &env.exchangeDbfPath, &env.databaseIp, &env.databaseLoc}) {
        *text = in.Text();
    }
    ReadRecord(in, image);
    return request;
}

void WriteResult(PayloadWriter& out, const GeneratorOutcome& outcome, RecordImage* image) {
    out.U8(outcome.ok ? 1 : 0);
    out.Text(outcome.message);
    // The presence byte tells ApplyResult whether record bytes follow.
    out.U8(image != nullptr ? 1 : 0);
    if (image != nullptr) {
        WriteRecordResult(out, *image);
    }
}

// info is updated whenever a record was sent, whether ok is true or false.
GeneratorOutcome ApplyResult(PayloadReader& in, TGenerateInfo& info) {
    GeneratorOutcome outcome;
    outcome.ok = in.U8() != 0;
    outcome.message = in.Text();
    if (in.U8() != 0) {
        ApplyRecordResult(in, info);
    }
    return outcome;
}

// Every value produced is discarded: only the pass through the code matters.
void RehearseRequestAndResult() {
    RecordImage blank;  // a zeroed record: no strings, no arrays
    PayloadWriter request;
    WriteRequest(request, GeneratorRequest{}, blank.Info());
    PayloadReader in(request.Data());
    RecordImage image;
    ReadRequest(in, image);
    PayloadWriter result;
    WriteResult(result, GeneratorOutcome{true, CutLogText({})}, &image);
}

// With no array elements this is 65536 + sizeof(TGenerateInfo) + 12, since RecordResultSize adds a
// 4-byte count for each of the three arrays.
std::uint32_t ChildFrameLimit(const TGenerateInfo& info) {
    // Room for the outcome's bytes and a cut message (at most 4 bytes of
    // UTF-8 per character), or for a log frame of a cut source and line.
    constexpr std::size_t kTexts = 64 * 1024;
    // Compilation fails if the log limits grow until a cut line and source at 4 bytes per
    // character, plus 64 bytes, no longer fit.
    static_assert(kTexts > 4 * (kMaxLogLineChars + kMaxLogSourceChars) + 64);
    return static_cast<std::uint32_t>(kTexts + RecordResultSize(info));
}

}  // namespace zz
