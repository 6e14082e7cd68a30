// Whether a text is one complete JSON object: the check that the result of a run on one of
// several media passes before it goes into their array. Any thread.
#pragma once

#include <string_view>

// True when `text` is one JSON object (RFC 8259: strings with their escapes, numbers, true,
// false, null, arrays and objects within, nested at most 64 deep), with nothing but white space
// around it.
bool IsJsonObject(std::string_view text);
