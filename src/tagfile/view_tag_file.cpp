#include "tagfile/view_tag_file.h"

namespace kelpin {

// Not built yet: says so and returns to the main menu.
Screen viewTagFile(Session& session) {
    Console& console = session.console;
    console.clearScreen();
    console.moveTo(10, 1);
    console.printLine("This command is not available yet.");
    console.pause(2);
    return Screen::MainMenu;
}

}  // namespace kelpin
