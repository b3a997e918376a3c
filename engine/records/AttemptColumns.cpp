/*
 * Builds, once on the first call, the static table of delivery-history columns. Each entry pairs a
 * title with a captureless lambda that turns into the plain function pointer AttemptColumn holds.
 */
#include "engine/records/AttemptColumns.h"

namespace zz {

const std::vector<AttemptColumn>& AttemptColumns() {
    using R = const AttemptRecord&;
    // The vector's order is the order the columns appear in.
    static const std::vector<AttemptColumn> columns = {
        {"Próba", [](R r) { return std::to_string(r.attempt); }},
        {"Rodzaj", [](R r) { return r.kind; }},
        {"Początek", [](R r) { return r.started; }},
        {"Koniec", [](R r) { return r.finished; }},
        {"Wynik", [](R r) { return r.result; }},
        {"Odbiorca", [](R r) { return r.destination; }},
        {"Odpowiedź serwera", [](R r) { return r.reply; }},
        {"Błąd", [](R r) { return r.errMsg; }},
        {"Message-ID", [](R r) { return r.messageId; }},
        {"Rozmiar [B]", [](R r) { return std::to_string(r.bytes); }},
        {"Rozmiar na serwerze [B]",
         [](R r) { return r.remoteSize ? std::to_string(*r.remoteSize) : std::string(); }},
        {"SHA-256", [](R r) { return r.sha256; }},
        {"Kopia", [](R r) { return r.keptCopy; }},
    };
    return columns;
}

}  // namespace zz
