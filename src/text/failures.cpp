// The sentence of each failure code, and the fields that fill its placeholders, in order.
#include "text/failures.h"

#include <iterator>

#include "text/size_text.h"
#include "text/translate.h"

namespace zonpel {

namespace {

// Which field of a Failure fills a placeholder, and how it is shown.
enum class Field : uint8_t {
  // Has to stay the first enumerator: the entries that a row leaves out of Fields are
  // zero-initialized and so read as None.
  None,
  Variable,  // zonpel's own text
  Value,     // escaped
  Path,      // escaped
  OwnPath,   // a path of zonpel's own making (\\.\A:), as it is
  Number,
  Low,
  High,
  Sector,      // four hexadecimal digits, eight past FFFF
  LastSector,  // Number as a sector, as Sector
  HostError,   // the host's text of Error, escaped
  Read,        // why the read failed: SayReadFault's words
  Look,        // " (it looks like ...)", or nothing
};

// Fields[i] fills placeholder {i}, so the order here follows the numbers in Sentence, not the
// order of its words; a translation may move the placeholders without a change to Fields.
// BadNumber uses all four.
struct Row {
  Fault Code;
  const char* Sentence;
  Field Fields[4];
};

// The lookups use the numeric value of a code as the index and don't compare Code, so a new code
// needs its row at the same position as in the enum. N_ only marks a sentence; Say translates it
// when it is shown.
constexpr Row kRows[] = {
    {Fault::None, "", {}},
    {Fault::NoDriveLetter, N_("no such drive: the drives are A: to Z:"), {}},
    {Fault::DriveNotSet, N_("{0} is not set"), {Field::Variable}},
    {Fault::DriveEmpty, N_("{0} is empty"), {Field::Variable}},
    {Fault::BadNumber,
     N_("{0}={1}: not a number from {2} to {3}"),
     {Field::Variable, Field::Value, Field::Low, Field::High}},
    {Fault::RealDriveMissing,
     N_("the drive {0} does not exist, and {1} is not set"),
     {Field::OwnPath, Field::Variable}},
    {Fault::NotReady, N_("{0} is not ready (no disk in the drive?)"), {Field::Path}},
    {Fault::BadSectorSize,
     N_("{0} reports a sector size of {1} bytes"),
     {Field::Path, Field::Number}},
    {Fault::CannotOpen, N_("cannot open {0}: {1}"), {Field::Path, Field::HostError}},
    {Fault::CannotOpenReal,
     N_("cannot open {0}: {1}; reading a drive directly needs administrator rights: run "
        "zonpel from an elevated prompt, or name an image of it in {2}"),
     {Field::Path, Field::HostError, Field::Variable}},
    {Fault::Directory, N_("{0} is a directory, not a disk image"), {Field::Path}},
    {Fault::NotADisk, N_("{0} is neither an image file nor a block device"), {Field::Path}},
    {Fault::SectorTooLarge,
     N_("its sectors of {0} bytes are larger than the 2048 bytes that zonpel can dump"),
     {Field::Number}},
    {Fault::NoSectorSize, N_("the drive gives no sector size"), {}},
    {Fault::NothingRead, N_("sector 0 of {0} delivers nothing: {1}"), {Field::Path, Field::Read}},
    {Fault::BootUnreadable, N_("sector 0 of {0} cannot be read: {1}"), {Field::Path, Field::Read}},
    {Fault::NoFatBoot,
     N_("{0} holds no valid FAT boot sector{1}; -G dumps it anyway"),
     {Field::Path, Field::Look}},
    {Fault::NoFatBootPartition,
     N_("partition {0} of {1} holds no valid FAT boot sector{2}; -G dumps it anyway"),
     {Field::Number, Field::Path, Field::Look}},
    {Fault::NoFatBootFirst,
     N_("the first FAT partition of {0} holds no valid FAT boot sector{1}; -G dumps it anyway"),
     {Field::Path, Field::Look}},
    {Fault::DumpStops, N_("the dump stops at sector {0}: {1}"), {Field::Sector, Field::Read}},
    {Fault::DumpStopsNoDrive,
     N_("the dump stops at sector {0}: there is no such drive"),
     {Field::Sector}},
    {Fault::SectorZeroed, N_("sector {0} is written as zeros: {1}"), {Field::Sector, Field::Read}},
    {Fault::SectorsZeroed,
     N_("sectors {0}-{1} are written as zeros: {2}"),
     {Field::Sector, Field::LastSector, Field::Read}},
};
// Compares counts, with SectorsZeroed taken as the last code: a code added after it has to replace
// it here, and the order of the rows is kept by hand.
static_assert(std::size(kRows) == static_cast<size_t>(Fault::SectorsZeroed) + 1,
              "one row for each code, in the order of the codes");

// The sentences for BadStatus and DeviceError hold a {0}, which SayReadFault fills with the status
// or the host's text. "{0}" alone carries no N_, as it has no words to translate.
const char* ReadSentence(ReadFailure why) {
  switch (why) {
    case ReadFailure::None:
      return N_("no error");
    case ReadFailure::PastEnd:
      return N_("past the end of the image");
    case ReadFailure::EndsInside:
      return N_("the image holds only part of the sector");
    case ReadFailure::TooLarge:
      return N_("the sector is larger than the 2048-byte buffer");
    case ReadFailure::CrcError:
      return N_("the image stores a CRC error in its data");
    case ReadFailure::BadStatus:
      return N_("the image stores controller status 0x{0} for it");
    case ReadFailure::NoData:
      return N_("the image holds no data for it");
    case ReadFailure::DeviceError:
      return "{0}";  // the host's own text
  }
  return "";
}

// Each sentence brings its own leading space and brackets, because the NoFatBoot rows put the
// placeholder straight after "boot sector". Unknown gives an empty string, so those sentences read
// on without a gap.
const char* LookSentence(ImageLook look) {
  switch (look) {
    case ImageLook::Iso9660:
      return N_(" (it looks like an ISO 9660 image)");
    case ImageLook::PartitionTableNoFat:
      return N_(" (it looks like a disk whose partition table names no FAT partition)");
    case ImageLook::Pc98PartitionTable:
      return N_(" (it looks like a PC-98 hard disk with its partition table in sector 1)");
    case ImageLook::Pc98TableNoFat:
      return N_(" (it looks like a hard disk whose PC-98 partition table names no FAT partition)");
    case ImageLook::Unknown:
      break;
  }
  return "";
}

}  // namespace

void SayReadFault(ErrorLine& line, const ReadFault& read, const ErrorWords& hostWords) {
  if (read.Why == ReadFailure::DeviceError) {
    // Arg keeps only a pointer to the characters, so the string needs a name that lives until Say
    // returns.
    const std::string text = hostWords(read.Error);
    line.Say(ReadSentence(read.Why), {Arg::Shown(text.c_str())});
  } else {
    // The status goes along for every other reason, and Say uses it only where the sentence has
    // {0}: status 8 gives "0x08" for BadStatus, while PastEnd ignores it.
    line.Say(ReadSentence(read.Why), {Arg::Hex(read.Status, 2)});
  }
}

// Picks the row of the code, prepares the texts that its fields may need, turns each field into an
// Arg and says the sentence. DumpStops with Sector 31 and a PastEnd read gives "the dump stops at
// sector 001F: past the end of the image".
void SayFailure(ErrorLine& line, const Failure& failure, const ErrorWords& hostWords) {
  const Row& row = kRows[static_cast<size_t>(failure.Code)];
  // The words of a read and of a look are sentences of their own, said in the line's
  // encoding first and put in as they are.
  ErrorLine read = line.Blank(), look = line.Blank();
  // Both pieces are built for every code, whether or not its row shows them, so hostWords may be
  // called here for a read that the sentence leaves out.
  SayReadFault(read, failure.Read, hostWords);
  look.Say(LookSentence(failure.Look));
  // View has no terminating null, which Arg::Own's C string needs; the copies also have to outlive
  // the final Say.
  const std::string read_text(read.View()), look_text(look.View());
  // Error 0 stands for no host error: hostWords is not asked and the text stays empty.
  const std::string host = failure.Error != 0 ? hostWords(failure.Error) : std::string();
  Arg args[4];
  for (size_t i = 0; i < 4; ++i) {
    switch (row.Fields[i]) {
      case Field::None:
        // The default Arg is an empty text of zonpel's own, so an unused slot shows nothing.
        break;
      case Field::Variable:
        args[i] = Arg::Own(failure.Variable.c_str());
        break;
      case Field::Value:
        args[i] = Arg::Shown(failure.Value.c_str());
        break;
      case Field::Path:
        args[i] = Arg::Shown(failure.Path.c_str());
        break;
      case Field::OwnPath:
        // Own leaves the backslashes of a device path single, where Shown would double them on a
        // stream without BackslashPaths.
        args[i] = Arg::Own(failure.Path.c_str());
        break;
      case Field::Number:
        args[i] = Arg::Number(failure.Number);
        break;
      case Field::Low:
        args[i] = Arg::Number(failure.Low);
        break;
      case Field::High:
        args[i] = Arg::Number(failure.High);
        break;
      case Field::Sector:
        // Number is looked at too, so that both ends of a range get the same width: sectors FFF0
        // to 10005 show as 0000FFF0-00010005.
        args[i] =
            Arg::Hex(failure.Sector, failure.Number > 0xFFFF || failure.Sector > 0xFFFF ? 8 : 4);
        break;
      case Field::LastSector:
        args[i] = Arg::Hex(static_cast<uint32_t>(failure.Number), failure.Number > 0xFFFF ? 8 : 4);
        break;
      case Field::HostError:
        args[i] = Arg::Shown(host.c_str());
        break;
      case Field::Read:
        // Already escaped and in the line's encoding. As Shown it would go through Path a second
        // time, which could turn \xE4 into \\xE4.
        args[i] = Arg::Own(read_text.c_str());
        break;
      case Field::Look:
        args[i] = Arg::Own(look_text.c_str());
        break;
    }
  }
  line.Say(row.Sentence, {args[0], args[1], args[2], args[3]});
}

// Every sentence draws on the same three values, {0} place, {1} system and {2} the limit as a
// size, and skips those it has no use for: CannotWrite shows {1} alone. The result is UTF-8
// without the "zonpel: " start, for a line to show as a value. The values go in as Own, unescaped,
// so they must be printable ASCII.
std::string CopyFailure(CopyFault code, const std::string& place, const std::string& system,
                        uint64_t limit) {
  // Declared before args, which points into it, so that it is still there when Piece reads it.
  const std::string size = SizeText(limit);
  const std::initializer_list<Arg> args = {Arg::Own(place.c_str()), Arg::Own(system.c_str()),
                                           Arg::Own(size.c_str())};
  switch (code) {
    case CopyFault::CannotMake:
      return Piece(N_("cannot make a temporary file in {0}: {1}"), args);
    case CopyFault::CannotWrite:
      return Piece(N_("cannot write the temporary copy ({1})"), args);
    case CopyFault::TooLarge:
      return Piece(N_("larger than {2}, more than zonpel copies"), args);
    case CopyFault::CannotReadStream:
      return Piece(N_("cannot read the stream: {1}"), args);
    case CopyFault::NoTempFolder:
      return Piece(N_("cannot find the temporary folder: {1}"), args);
    case CopyFault::StreamTooLarge:
      return Piece(
          N_("the stream is larger than {2}, more than zonpel copies; its copy is removed"), args);
    case CopyFault::MemberTooLarge:
      return Piece(N_("{0} is larger than {2}, more than zonpel copies"), args);
    case CopyFault::MemberCopyRemoved:
      return Piece(N_("{0} is larger than {2}, more than zonpel copies; its copy is removed"),
                   args);
    case CopyFault::NoPipes:
      return Piece(N_("a pipe cannot be a drive here"), args);
    case CopyFault::LibraryNotLoaded:
      return Piece(N_("{0} cannot be loaded ({1}); install libarchive13"), args);
    case CopyFault::LibraryTooOld:
      // Here {1} is the thing that the library lacks, so the caller passes its name as system
      // instead of an error text.
      return Piece(N_("{0} has no {1}; install libarchive13 3.3 or newer"), args);
  }
  return "";
}

// Not translated, with the placeholders still in it; Fault::None gives an empty string.
const char* FailureSentence(Fault code) { return kRows[static_cast<size_t>(code)].Sentence; }

}  // namespace zonpel
