#include "program/copy_command.h"

#include "console/terminal_signals.h"
#include "discs/copy_target.h"
#include "program/copy_plan.h"
#include "program/copy_progress.h"
#include "program/copy_summary.h"
#include "program/standard_output.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

int copyTaggedFiles(const std::string& destination, const std::string& listName) {
    // SIGINT, SIGTERM and the like end the copy between blocks, and the
    // temporary files go as it unwinds.
    const TerminalSignals signals;
    const DiscName named = describeName(upper(listName));
    // Tags in two places: the files of both, as --tags shows them.
    std::vector<WantedFile> wanted = wantedFilesOf(named, tagPlacesOf(listName));
    CopyProgressBar progress(wanted.size());
    {
        CopyTarget target(destination, progress);
        copyWantedFiles(sourceOf(named), wanted, target);
        target.commit();
    }
    progress.wipe();
    StandardOutput output;
    output.add(copySummary(wanted, destination) + "\n");
    output.flush();
    return allCopied(wanted) ? 0 : 1;
}

}  // namespace kelpin
