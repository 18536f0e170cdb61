// The watch mode's state file is read from a folder anybody may have written to. Besides not
// crashing or hanging, whatever decodes must come back the same from its own encoding.

#include "watchstate.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const std::optional<WatchState_T> state = decodeWatchState(bytes);
    if (!state)
        return 0;
    const std::optional<WatchState_T> again = decodeWatchState(encodeWatchState(*state));
    if (!again || again->lastNumber != state->lastNumber || again->lastReadings != state->lastReadings
        || again->lastTime != state->lastTime)
        std::abort();
    return 0;
}
