#pragma once

#include <string_view>

#include "files/text_file.h"
#include "state/page_buffer.h"
#include "state/session.h"

namespace kelpin {

// How a page was left: forward to the next page, or back to the main menu.
enum class PageExit { NextPage, Quit };

// Fills the slots from where the list stands: up to a page of lines, fewer
// when the list ends first. The list must not be at its end.
void readPage(TextFile& listFile, PageBuffer& page);

// What the keys do, below a page's lines, and the question after it.
inline constexpr std::string_view pageChoicesLine =
    "Press <A-T> To Tag A File To FileList Or <Y> For More Or <X> To Quit!";
inline constexpr std::string_view pageQuestion = "What Is Your Decision";

// Draws the page from its slots, asks for a decision and acts on it until the
// answer leaves the page. The screen is clear and light green is in force.
PageExit showPage(Session& session);

// The tag action: blanks row 22, shows and appends the line of the answered
// letter if it is on the page, closes and reopens the tag file, and pauses.
void tagByLetter(Session& session, std::string_view answer);

}  // namespace kelpin
