/*
 * Builds and throws the exceptions for a ring buffer's bad index, its change during iteration and
 * its zero capacity; none of these functions returns to its caller.
 */
#include "rider/Models/RQRingBuffer.h"

#include <string>

namespace rider {

void throwRingBufferIndexOutOfBounds(std::size_t index, std::size_t count)
{
    throw RQException(
        kRangeException, "Index " + std::to_string(index) + " out of bounds " + std::to_string(count));
}

void throwRingBufferMutatedWhileEnumerated()
{
    throw RQException(kGenericException, "Collection was mutated while being enumerated.");
}

void throwRingBufferZeroCapacity()
{
    throw RQException(kInvalidArgumentException, "A ring buffer needs a capacity of at least 1");
}

} // namespace rider
