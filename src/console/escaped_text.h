#pragma once

#include <string>
#include <string_view>

namespace kelpin {

// Text for a message on a terminal (standard error), with whatever in it
// could act as a control on the terminal written out instead: each byte of a
// character that the locale cannot print (C0 and C1 controls, DEL) or cannot
// decode as `\xHH`, two lowercase hex digits, and a backslash as `\\`, so
// that what is shown is never ambiguous. Printable characters, letters
// beyond ASCII included, stay as they are. A name given by the user, a file
// or the environment goes into a message only through this.
std::string escapedForTerminal(std::string_view text);

}  // namespace kelpin
