// Text for a terminal's columns: UTF-8 measured in display columns, as terminals lay it out (East
// Asian wide and fullwidth characters, the Chinese texts among them, take two columns; combining
// marks none), and cut to a number of them.
#pragma once

#include <string>
#include <string_view>

namespace gameclient {

// The columns a code point takes: 0, 1 or 2.
int DisplayColumns(char32_t c);

// `text` cut to at most `columns` display columns (a wide character that does not fit whole is
// left out). Control characters become spaces and bytes that are not UTF-8 become U+FFFD, so the
// line takes exactly the columns counted. `used` (when given) gets the columns taken.
std::string FitColumns(std::string_view text, int columns, int* used = nullptr);

}  // namespace gameclient
