#pragma once

namespace kelpin::colour {

// The IBM PC text palette numbers that the screens use.
inline constexpr int black = 0;
inline constexpr int lightBlue = 9;
inline constexpr int lightGreen = 10;
inline constexpr int lightCyan = 11;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int brightWhite = 15;

}  // namespace kelpin::colour
