#pragma once

namespace kelpin {

// Every screen returns the one to run next; one loop runs them, so a long
// session never grows the stack.
enum class NextScreen {
    StartUp,
    MainMenu,
    NotFound,
    PrinterFailure,
    Closing,
    ViewAndTagList,
    SearchList,
    ViewTagFile,
    PrintTagFile,
    EraseTagFile,
    End,
};

}  // namespace kelpin
