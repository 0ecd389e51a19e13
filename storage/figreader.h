#pragma once
// The reader of the log file, shared by parseFigBytes (bytes in memory) and
// readFigFile (bytes read from the file in pieces).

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

// Reads the 28 lines into s. Throws FileError 106 for a rejected token and
// FloatError "Floating point overflow" for a number beyond its slot's range;
// the failing slot keeps its value, the slots before it hold their new values.
void parseFigStream(FigByteStream& in, LogState& s);

}  // namespace tankrel
