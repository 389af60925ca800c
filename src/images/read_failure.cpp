// The failed read of a sector, as its reader finds it out.
#include "images/image_kinds.h"

namespace zonpel {

SectorRead FailedRead(size_t got, size_t want, uint32_t size, size_t bufferSize, int error) {
  // A device error outranks the size checks, and the bytes that did arrive are still counted.
  if (error != 0) return {got, false, ReadFailure::DeviceError, error};
  // The buffer must be what cut the read: size 4096 with a 2048-byte buffer filled whole is
  // TooLarge, but a 512-byte sector read at size 1024 ends inside.
  if (got == want && bufferSize < size && want == bufferSize) {
    return {got, false, ReadFailure::TooLarge};
  }
  return {got, false, ReadFailure::EndsInside};
}

}  // namespace zonpel
