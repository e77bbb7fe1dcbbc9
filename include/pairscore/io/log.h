#pragma once
#include <cstdarg>
#include <cstdio>

namespace pairscore {

// Where diagnostics go and how verbose they are. The caller owns it and hands
// it to everything that may write one; nothing in the library writes to a
// stream of its own choosing. A null stream discards every diagnostic.
struct Log {
  std::FILE* stream = stderr;
  int verbosity = 0;  // verbose diagnostics are written when above 0

  bool verbose() const { return verbosity > 0 && stream != nullptr; }

  // One diagnostic, formatted as by printf.
  [[gnu::format(printf, 2, 3)]] void write(const char* format, ...) const {
    if (!stream) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream, format, arguments);
    va_end(arguments);
  }

  static Log quiet() { return Log{nullptr, 0}; }
};

}  // namespace pairscore
