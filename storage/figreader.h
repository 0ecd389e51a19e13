// SPDX-License-Identifier: MIT
#pragma once
// The reader of the log file's bytes, whether they are in memory or read from
// the file in pieces.

#include <functional>
#include <string_view>

#include "engine/logstate.h"

namespace tankrel {

// The bytes of a log file in order. The data ends at its last byte or at the
// first byte 26, whichever comes first; once ended it stays ended.
class FigByteStream {
public:
    // Gives the next piece of the data; an empty piece means there is no more.
    using Refill = std::function<std::string_view()>;

    FigByteStream(std::string_view first, Refill refill);

    // The next byte (0 to 255) without taking it, or -1 at the end.
    int peek();
    // Takes the byte that peek() just returned.
    void take() { ++m_pos; }

private:
    std::string_view m_piece;
    size_t m_pos = 0;
    Refill m_refill;
    bool m_ended = false;
};

// Reads the 28 lines into s, with the reader's token and line rules. A
// rejected token throws FileError 106 and a number beyond its slot's range
// FloatError "Floating point overflow"; the failing slot keeps its value, the
// slots of the lines before it hold their new values. Returns whether every
// line had a token, false when the data ended before the 28th.
bool parseFigStream(FigByteStream& in, LogState& s);
bool parseFigBytes(std::string_view bytes, LogState& s);

// Whether the bytes read as a whole log: no error and a token on all 28 lines.
bool isCompleteLog(std::string_view bytes);

}  // namespace tankrel
