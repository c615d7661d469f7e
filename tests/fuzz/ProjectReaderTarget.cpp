/*
 * Reads the bytes as a project and, if that works, checks that it comes back equal after writing
 * in either style, and that a normalised copy can still be written.
 */
#include "FuzzTargets.h"
#include "model/Normalize.h"
#include "model/SavedDocument.h"

namespace lumivane::fuzz {

namespace {

void require(bool holds, const char* promise) { fuzz::require(holds, "project reader", promise); }

}  // namespace

void projectReader(std::string_view bytes) {
    auto read = SavedDocument::read(bytes);
    if (!read) {
        require(!read.error().message.empty(), "a refusal says why");
        return;
    }
    for (auto style : {SavedDocument::Style::document, SavedDocument::Style::compact}) {
        auto written = SavedDocument::write(*read, style);
        require(written.ok(), "what was read can be written");
        auto again = SavedDocument::read(*written);
        require(again.ok() && *again == *read, "what was written reads back the same");
    }
    // Normalising works on a copy and comes after the round trips, so those compare the project
    // exactly as it was read.
    Project normalized = *read;
    normalize(normalized);
    require(SavedDocument::write(normalized, SavedDocument::Style::compact).ok(), "a normalised project can be written");
}

}  // namespace lumivane::fuzz
