/*
 * Closes a session's files ahead of a fresh attempt and gathers failure reasons for the end of the
 * run.
 */
#include "state/session.h"

#include <algorithm>

namespace kelpin {

void resetHandles(Session& session) {
    session.state.listFile.closeQuietly();
    session.state.areaHeadings.clear();
    session.state.tagFile.closeQuietly();
    session.tagViewerHandle.closeQuietly();
    session.printReader.closeQuietly();
    session.printerHandle.closeQuietly();
}

namespace {

constexpr std::size_t keptNotes = 16;

}  // namespace

void noteFailure(Session& session, const FileError& failure) {
    EndNotes& notes = session.state.endNotes;
    if (std::find(notes.begin(), notes.end(), failure.what()) != notes.end()) return;
    // At 16 notes the last gives way to the new one, so the earliest 15 stay.
    if (notes.size() == keptNotes) notes.pop_back();
    notes.emplace_back(failure.what());
}

}  // namespace kelpin
