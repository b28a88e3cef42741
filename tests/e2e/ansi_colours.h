#pragma once

namespace kelpin::e2e::ansi {

// The ANSI palette indexes that PtySession::cellForeground reports. The
// program's IBM colours 9 to 15 show as the bright ANSI ones; IBM and ANSI
// order red and blue the other way round, so IBM light red (12) is 9 here.
inline constexpr int brightRed = 9;
inline constexpr int brightGreen = 10;
inline constexpr int brightYellow = 11;
inline constexpr int brightBlue = 12;
inline constexpr int brightMagenta = 13;
inline constexpr int brightCyan = 14;
inline constexpr int brightWhite = 15;

}  // namespace kelpin::e2e::ansi
