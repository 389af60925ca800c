// Why a sector read failed, in a few English words that every host shows the same way.
#include "images/image_kinds.h"

namespace zonpel {

// Puts a failed sector read into words, and picks the reason when a read brought less than was
// asked for.
const char* ReadFailureText(ReadFailure why) {
  switch (why) {
    case ReadFailure::None:
      return "no error";
    case ReadFailure::PastEnd:
      return "past the end of the image";
    case ReadFailure::EndsInside:
      return "the image holds only part of the sector";
    case ReadFailure::TooLarge:
      return "the sector is larger than the 2048-byte buffer";
    case ReadFailure::CrcError:
      return "the image stores a CRC error in its data";
    case ReadFailure::BadStatus:
      return "the image stores it as unreadable (no address mark or ID)";
    case ReadFailure::NoData:
      return "the image holds no data for it";
    case ReadFailure::DeviceError:
      return "a device error";
  }
  // Reached by a value that no case names.
  return "unknown";
}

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
