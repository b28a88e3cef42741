#include "state/session.h"

namespace kelpin {

void resetHandles(Session& session) {
    session.state.listFile.closeQuietly();
    session.state.areaHeadings.clear();
    session.state.tagFile.closeQuietly();
    session.tagViewerHandle.closeQuietly();
    session.printReader.closeQuietly();
    session.printerHandle.closeQuietly();
}

}  // namespace kelpin
