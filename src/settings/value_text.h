// The text of an option shown by its index. Settings files are taken as
// read, so an index may lie outside its value list; it then shows the
// fallback instead of reading past the list.
#pragma once

inline const char* optionText(const char* const* list, int count, int index,
                              const char* fallback = "?") {
  return list && index >= 0 && index < count && list[index] ? list[index] : fallback;
}
