// The view's keys, its screen and its loop at the terminal.
#include "view/view.h"

#include <algorithm>

#include "core/hex.h"
#include "map/text_search.h"
#include "text/own_text.h"
#include "text/translate.h"
#include "text/utf8.h"
#include "text/worded.h"

namespace zonpel {

namespace {

// How long the rest of a key may take after its first bytes (an ESC alone is the Escape
// key when nothing follows within it).
constexpr int kRestOfKeyMs = 50;

constexpr char kModes[] = {'1', '2', '0', 'C'};  // t goes through them in this order

// The keys, as ? shows them. (The mode words of the top line are option words, the same in
// every language.)
constexpr const char* kKeyLines[] = {
    N_("Down, Up / j, k          one line"),
    N_("PgDn, PgUp / Space, b    one screen"),
    N_("], [                     the next, the previous sector"),
    N_("Home, End / g, G         the first, the last sector"),
    N_(": hex Enter              to that sector"),
    N_("c hex Enter              to that cluster's first sector"),
    N_("f path Enter             to that file's first sector (Tab completes names)"),
    N_(">, <                     the next, the previous sector of the same owner"),
    N_("/ text Enter; n, N       search as --find does, in the current mode; next, previous"),
    N_("m                        the map of the drive; Enter goes to a line's first sector"),
    N_("t                        the character mode, in turn -1, -2, -0, -C"),
    N_("?                        these keys (any key goes back)"),
    N_("q, Esc, Ctrl-C           quit"),
};

constexpr const char* kKeysHint =
    N_("q quit  ? keys  j k line  Space b screen  ] [ sector  : sector  c cluster  f file  "
       "> < owner  / search  m map  t mode");

const char* ModeText(char mode) {
  switch (mode) {
    case '2':
      return "-2 JIS";
    case '0':
      return "-0 ASCII";
    case 'C':
      return "-C characters";
    default:
      return "-1 Shift_JIS";
  }
}

// Whether text is hexadecimal digits (1 to 8 of them); their value in value.
bool ReadHexWord(const std::string& text, uint32_t& value) {
  // Eight digits fill the 32 bits of value exactly; a ninth would push the first one out. Empty
  // input is refused too, so Enter on an empty prompt does not mean sector 0.
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    // "1F" gives 1, then 1 << 4 | 15 = 31. A bad character further on leaves a partial value
    // behind, so callers use it only after true.
    value = value << 4 | d;
  }
  return true;
}

// text with every tab as the blanks up to the next multiple of 8, as a terminal shows it.
std::string ExpandTabs(const std::string& text) {
  std::string out;
  size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      // Going round at least once matters at a tab stop: a tab at column 8 gives 8 blanks, one at
      // column 3 gives 5.
      do {
        out += ' ';
        ++column;
      } while (column % 8 != 0);
    } else {
      out += c;
      // UTF-8 continuation bytes (10xxxxxx) belong to a character already counted, so they add no
      // column.
      if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++column;
    }
  }
  return out;
}

// Takes bytes off the end up to and including a lead byte, so that one Backspace removes a whole
// UTF-8 character: E3 81 82 loses 82, 81 and E3. Empty text stays empty.
void PopCharacter(std::string& text) {
  while (!text.empty()) {
    bool lead = (static_cast<uint8_t>(text.back()) & 0xC0) != 0x80;
    text.pop_back();
    if (lead) break;
  }
}

}  // namespace

ViewSession::ViewSession(DosServices& dos, ViewDisk& disk, Charset& charset, char mode)
    : disk_(disk), charset_(charset), lines_(dos), mode_(mode) {}

// Mode 'C' shares Shift_JIS with '1'; what sets it apart is the layout, which Chars() decides.
CharCode ViewSession::Code() const {
  switch (mode_) {
    case '0':
      return CharCode::Ascii;
    case '2':
      return CharCode::Jis;
    default:
      return CharCode::ShiftJis;
  }
}

// Depends on the mode as well as the disk: a 512-byte sector has 32 lines with cells but 8 in mode
// 'C'. A top_ that was valid in one mode can therefore be too large in another.
size_t ViewSession::LinesPerSector() const {
  return SectorLines::LinesOf(disk_.SectorSize(), Chars());
}

void ViewSession::Start(uint32_t sector) { GoTo(sector); }

// Only moves the position; reading waits for Load in the next Compose, so several moves between
// two frames cost one read. The sector is not checked here: callers keep it within 0 to
// LastSector(). The role is forgotten only when the sector really changes.
void ViewSession::GoTo(uint32_t sector, size_t top) {
  if (sector != sector_) roleKnown_ = false;
  sector_ = sector;
  top_ = top;
}

// Reads the current sector when it is not the one held, and formats its lines when the
// sector or the mode changed: each step reads at most the sector it shows.
void ViewSession::Load() {
  if (!loaded_ || loadedSector_ != sector_) {
    loaded_ = true;
    loadedSector_ = sector_;
    // 0 is no mode, so the comparison below fails and the new sector's lines are formatted even
    // when the mode stayed the same.
    linesMode_ = 0;
    readWhy_.clear();
    // A failed read must not leave the previous sector's bytes in the buffer.
    data_.fill(0);
    // The result is kept along with the sector: a failed read is not tried again at each frame,
    // but only after another sector has been loaded in between.
    readOk_ = disk_.Read(sector_, data_.data(), readWhy_);
  }
  if (linesMode_ != mode_) {
    linesMode_ = mode_;
    if (readOk_) {
      lines_.Format(sector_, data_.data(), disk_.SectorSize(), disk_.SectorSize(), Code(), Chars());
    } else {
      lines_.Clear();
    }
  }
  if (!roleKnown_) {
    roleKnown_ = true;
    role_ = disk_.RoleOf(sector_);
  }
}

// Scrolls within the sector until its last line is on screen, then moves to the top of the next
// one. With 32 lines and a height of 23, top_ runs from 0 to 9 before the sector changes; a sector
// that fits the screen is left at once.
void ViewSession::LineDown() {
  const size_t n = LinesPerSector(), h = Height();
  if (top_ + h < n) {
    ++top_;
  } else if (sector_ < disk_.LastSector()) {
    GoTo(sector_ + 1);
  } else {
    message_ = Worded(N_("the last sector"));
  }
}

void ViewSession::LineUp() {
  const size_t n = LinesPerSector(), h = Height();
  if (top_ > 0) {
    --top_;
  } else if (sector_ > 0) {
    GoTo(sector_ - 1, n > h ? n - h : 0);
  } else {
    message_ = Worded(N_("the first sector"));
  }
}

void ViewSession::PageDown() {
  const size_t n = LinesPerSector(), h = Height();
  if (top_ + h < n) {
    // The last page is kept full instead of running past the end: from 0 with 32 lines and a
    // height of 23 it goes to 9, not 23. The condition above makes n greater than h, so n - h
    // cannot wrap.
    top_ = std::min(top_ + h, n - h);
  } else if (sector_ < disk_.LastSector()) {
    GoTo(sector_ + 1);
  } else {
    message_ = Worded(N_("the last sector"));
  }
}

void ViewSession::PageUp() {
  const size_t n = LinesPerSector(), h = Height();
  if (top_ > 0) {
    // Stops at the sector's first line even when that is less than a screen away; the page after
    // that enters the previous sector. The comparison keeps the unsigned subtraction from
    // wrapping.
    top_ = top_ > h ? top_ - h : 0;
  } else if (sector_ > 0) {
    GoTo(sector_ - 1, n > h ? n - h : 0);
  } else {
    message_ = Worded(N_("the first sector"));
  }
}

void ViewSession::NextMode() {
  size_t i = 0;
  while (i < sizeof kModes && kModes[i] != mode_) ++i;
  // mode_ has to change before LinesPerSector() is asked below, since the count wanted is that of
  // the new layout. After 'C' the remainder leads back to '1'.
  mode_ = kModes[(i + 1) % sizeof kModes];
  // The same place of the sector stays on screen, line for line of the other layout.
  size_t n = LinesPerSector(), h = Height();
  top_ = std::min(top_, n > h ? n - h : 0);
}

void ViewSession::StartPrompt(Prompt prompt) {
  prompt_ = prompt;
  input_.clear();
}

// A message lasts until the next key. The checks run from the narrowest state outwards: Interrupt
// quits from anywhere, then an open prompt takes the key, then an overlay, and only then the plain
// commands. That is why q typed into a prompt is text and q in the map closes the map, while
// elsewhere it ends the view.
bool ViewSession::Press(const KeyPress& key) {
  message_.clear();
  if (key.What == Key::Interrupt) return false;
  if (prompt_ != Prompt::None) return PressInPrompt(key);
  if (overlay_ == Overlay::Keys) {
    // The key is used up by closing the list, so q or Escape here does not also quit.
    overlay_ = Overlay::None;
    return true;
  }
  if (overlay_ == Overlay::Map) {
    PressInMap(key);
    return true;
  }
  switch (key.What) {
    case Key::Down:
      LineDown();
      return true;
    case Key::Up:
      LineUp();
      return true;
    case Key::PageDown:
      PageDown();
      return true;
    case Key::PageUp:
      PageUp();
      return true;
    case Key::Home:
      GoTo(0);
      return true;
    case Key::End:
      GoTo(disk_.LastSector());
      return true;
    case Key::Escape:
      return false;
    // Characters go on to the second switch; keys without a meaning here, such as Tab or Enter,
    // fall to the default and do nothing.
    case Key::Char:
      break;
    default:
      return true;
  }
  switch (key.Code) {
    case 'j':
      LineDown();
      break;
    case 'k':
      LineUp();
      break;
    case ' ':
      PageDown();
      break;
    case 'b':
      PageUp();
      break;
    case ']':
      if (sector_ < disk_.LastSector()) {
        GoTo(sector_ + 1);
      } else {
        message_ = Worded(N_("the last sector"));
      }
      break;
    case '[':
      if (sector_ > 0) {
        GoTo(sector_ - 1);
      } else {
        message_ = Worded(N_("the first sector"));
      }
      break;
    case 'g':
      GoTo(0);
      break;
    case 'G':
      GoTo(disk_.LastSector());
      break;
    case ':':
      StartPrompt(Prompt::Sector);
      break;
    case 'c':
      StartPrompt(Prompt::Cluster);
      break;
    case 'f':
      StartPrompt(Prompt::File);
      break;
    case '/':
      StartPrompt(Prompt::Search);
      break;
    case 'n':
    case 'N':
      FindNext(key.Code == 'n');
      break;
    case '>':
    case '<': {
      const Volume* volume = disk_.Tree();
      uint32_t to = 0;
      bool forward = key.Code == '>';
      // Without a volume there are no owners to ask about, so this test comes before the calls
      // through the pointer. The search for a neighbour comes next, and only when it fails does
      // At() tell a sector without an owner from the end of the owner's sectors.
      if (volume == nullptr) {
        message_ = Worded(N_("no FAT file system on the drive: its sectors have no owners"));
      } else if (forward ? volume->NextOfOwner(sector_, to)
                         : volume->PreviousOfOwner(sector_, to)) {
        GoTo(to);
      } else if (volume->At(sector_).Owner == Volume::kNoOwner) {
        message_ = Worded(N_("this sector has no owner"));
      } else {
        message_ = forward ? Worded(N_("the owner's last sector"))
                           : Worded(N_("the owner's first sector"));
      }
      break;
    }
    case 'm': {
      const std::vector<MapRun>& runs = disk_.Runs();
      // The map opens only with at least one run; PressInMap relies on this when it computes count
      // - 1 and indexes runs.
      if (runs.empty()) {
        message_ = Worded(N_("no FAT file system on the drive: it has no map"));
        break;
      }
      overlay_ = Overlay::Map;
      // The selection starts at the first run that ends at or after the current sector, or at the
      // last run when none does.
      mapAt_ = 0;
      while (mapAt_ + 1 < runs.size() && runs[mapAt_].Last < sector_) ++mapAt_;
      // Puts the selected line near the middle: at a height of 23, run 30 gives a top of 30 - 11 =
      // 19, and runs 0 to 11 give 0.
      mapTop_ = mapAt_ > Height() / 2 ? mapAt_ - Height() / 2 : 0;
      break;
    }
    case 't':
      NextMode();
      break;
    case '?':
      overlay_ = Overlay::Keys;
      break;
    case 'q':
      return false;
    default:
      message_ = Worded(N_("no such key: ? shows the keys"));
      break;
  }
  return true;
}

// Returns true whatever the key, since Escape in a prompt gives up the prompt and not the view.
bool ViewSession::PressInPrompt(const KeyPress& key) {
  switch (key.What) {
    case Key::Escape:
      prompt_ = Prompt::None;
      break;
    case Key::Enter:
      Submit();
      break;
    case Key::Backspace:
      PopCharacter(input_);
      break;
    case Key::Tab:
      if (prompt_ == Prompt::File) Complete();
      break;
    case Key::Char:
      // Tested before the character is added, so the input can end slightly above the limit: 1023
      // bytes and a four-byte character make 1027. input_ holds UTF-8, which PopCharacter depends
      // on.
      if (input_.size() < 1024) {
        uint8_t bytes[4];
        size_t n = EncodeUtf8(key.Code, bytes);
        input_.append(reinterpret_cast<const char*>(bytes), n);
      }
      break;
    default:
      break;
  }
  return true;
}

void ViewSession::PressInMap(const KeyPress& key) {
  const std::vector<MapRun>& runs = disk_.Runs();
  const size_t h = Height(), count = runs.size();
  // Keys that are no character give 0, which equals none of the letters compared below, so each
  // test can name a special key and its letter together.
  uint32_t c = key.What == Key::Char ? key.Code : 0;
  if (key.What == Key::Escape || c == 'q' || c == 'm') {
    overlay_ = Overlay::None;
    return;
  }
  if (key.What == Key::Enter) {
    overlay_ = Overlay::None;
    GoTo(runs[mapAt_].First);
    return;
  }
  if (key.What == Key::Down || c == 'j') {
    if (mapAt_ + 1 < count) ++mapAt_;
  } else if (key.What == Key::Up || c == 'k') {
    if (mapAt_ > 0) --mapAt_;
  } else if (key.What == Key::PageDown || c == ' ') {
    // A page past either end stops at the last or first run instead of leaving the list; mapAt_
    // stays a valid index throughout.
    mapAt_ = std::min(mapAt_ + h, count - 1);
  } else if (key.What == Key::PageUp || c == 'b') {
    mapAt_ = mapAt_ > h ? mapAt_ - h : 0;
  } else if (key.What == Key::Home || c == 'g') {
    mapAt_ = 0;
  } else if (key.What == Key::End || c == 'G') {
    mapAt_ = count - 1;
  }
  // The window follows the selection by the least it can: with mapTop_ 0 and a height of 23,
  // selecting run 30 makes the top 30 - 23 + 1 = 8, which puts the run on the last row.
  if (mapAt_ < mapTop_) mapTop_ = mapAt_;
  if (mapAt_ >= mapTop_ + h) mapTop_ = mapAt_ - h + 1;
}

// The prompt is closed before its text is judged, so a refused entry leaves the position as it was
// and a message in place of the prompt. The value has to be copied first, because the switch still
// needs to know which prompt it was.
void ViewSession::Submit() {
  Prompt prompt = prompt_;
  prompt_ = Prompt::None;
  std::string shown;
  // Messages quote the escaped form; the lookups and the search get input_ as typed.
  AppendEscaped(input_, shown, true);
  uint32_t value = 0, to = 0;
  std::string why;
  switch (prompt) {
    case Prompt::Sector:
      if (!ReadHexWord(input_, value)) {
        // Also the answer to an empty entry and to more than eight digits.
        message_ = Worded(N_("{0} is no sector number (hexadecimal digits)"), {shown});
      } else if (value > disk_.LastSector()) {
        message_ = Worded(N_("no sector {0}: the last is {1}"),
                          {HexText(value, 4), HexText(disk_.LastSector(), 4)});
      } else {
        GoTo(value);
      }
      break;
    case Prompt::Cluster:
      if (!ReadHexWord(input_, value)) {
        message_ = Worded(N_("{0} is no cluster number (hexadecimal digits)"), {shown});
      } else if (disk_.ClusterSector(value, to, why)) {
        GoTo(to);
      } else {
        message_ = why;
      }
      break;
    case Prompt::File:
      if (disk_.PathSector(input_, to, why)) {
        GoTo(to);
      } else {
        message_ = why;
      }
      break;
    case Prompt::Search:
      Search(input_);
      break;
    case Prompt::None:
      break;
  }
}

void ViewSession::Search(const std::string& text) {
  // Enter on an empty search keeps the earlier pattern and its match, so n still works.
  if (text.empty()) return;
  std::string shown;
  AppendEscaped(text, shown, true);
  std::string pattern;
  // The disk is searched for bytes, so the text must become what the current mode would show as
  // that text: unchanged for '0', JIS made by way of Shift_JIS for '2', and Shift_JIS for '1' and
  // 'C'.
  if (mode_ == '0') {
    pattern = text;
  } else {
    std::string sjis;
    if (!charset_.ToShiftJis(text, sjis)) {
      message_ = Worded(N_("{0} has characters that Shift_JIS cannot hold"), {shown});
      return;
    }
    if (mode_ == '2') {
      if (!ShiftJisToJis(sjis, pattern)) {
        message_ = Worded(N_("{0} has characters that JIS X 0208 cannot hold"), {shown});
        return;
      }
    } else {
      pattern = sjis;
    }
  }
  // Stored only after the conversions succeeded: a text that cannot be converted leaves the
  // previous search usable. These bytes stay the same when the mode changes later, until a new
  // search is made.
  pattern_ = pattern;
  patternText_ = shown;
  hasMatch_ = false;
  // The search starts at the first byte on screen, not at the sector's start: top_ 9 with cells is
  // offset 9 * 16 = 144, and top_ 2 in mode 'C' is 2 * 64 = 128.
  uint32_t sector = sector_, offset = static_cast<uint32_t>(top_ * (Chars() ? kLineChars : 16));
  if (disk_.Find(pattern_, true, sector, offset)) {
    hasMatch_ = true;
    matchSector_ = sector;
    matchOffset_ = offset;
    ShowMatch();
  } else {
    message_ = Worded(N_("no match for {0} from here to the last sector"), {patternText_});
  }
}

void ViewSession::FindNext(bool forward) {
  if (pattern_.empty()) {
    message_ = Worded(N_("nothing searched for yet: / then a text"));
    return;
  }
  // Continues from the last match even when the view has moved away since; without one it starts
  // at the current sector's first byte. Find changes the sector and offset passed to it, so it
  // gets copies, and when nothing more is found the old match stays in place for the other
  // direction.
  uint32_t sector = hasMatch_ ? matchSector_ : sector_;
  // Going forward, one byte past the match's start keeps the same match from being found again,
  // yet still allows one that overlaps it. Going backward, the match's own offset is passed.
  uint32_t offset = hasMatch_ ? matchOffset_ + (forward ? 1 : 0) : 0;
  if (disk_.Find(pattern_, forward, sector, offset)) {
    hasMatch_ = true;
    matchSector_ = sector;
    matchOffset_ = offset;
    ShowMatch();
  } else {
    message_ = forward ? Worded(N_("no more matches for {0} after this one"), {patternText_})
                       : Worded(N_("no more matches for {0} before this one"), {patternText_});
  }
}

void ViewSession::ShowMatch() {
  size_t line = matchOffset_ / (Chars() ? kLineChars : 16);
  size_t n = LinesPerSector(), h = Height();
  size_t top = line < h ? 0 : std::min(line, n > h ? n - h : 0);
  GoTo(matchSector_, top);
  message_ = Worded(N_("{0} found at {1}:{2} (n: the next, N: the previous)"),
                    {patternText_, HexText(matchSector_, 4), HexText(matchOffset_, 3)});
}

// The match found last, where it lies in this sector: its cells and its characters in
// reverse video.
void ViewSession::MarkMatch(Screen& screen) {
  if (!hasMatch_ || !readOk_) return;
  // The layouts of a dump line: " 000200" and the cells, two groups of eight " XX" after
  // "  " each, then "  " and the 16 characters; -C: " 000200", a blank, "  ", 64 characters.
  constexpr int kAddress = 7, kGroup = 2 + 8 * 3;
  const size_t perLine = Chars() ? kLineChars : 16;
  // Positions are counted in bytes from the start of the drive, so that a match running over into
  // the next sector is marked in both. The product needs 64 bits: a sector number of 32 bits times
  // the sector size can exceed 32.
  const uint64_t sectorStart = uint64_t{sector_} * disk_.SectorSize();
  const uint64_t matchStart = uint64_t{matchSector_} * disk_.SectorSize() + matchOffset_;
  for (size_t k = 0; k < pattern_.size(); ++k) {
    const uint64_t at = matchStart + k;
    if (at < sectorStart || at >= sectorStart + disk_.SectorSize()) continue;
    const size_t offset = static_cast<size_t>(at - sectorStart);
    const size_t line = offset / perLine, byte = offset % perLine;
    // Bytes on lines scrolled off the screen are skipped; this also keeps line - top_ from
    // wrapping below.
    if (line < top_ || line >= top_ + Height()) continue;
    const int row = static_cast<int>(line - top_) + 1;
    const int b = static_cast<int>(byte);
    if (Chars()) {
      // Byte 0 is at column 10: seven columns of address and three blanks.
      screen.ReverseCells(row, kAddress + 3 + b, 1);
    } else {
      // Byte 0 has its digits at 7 + 2 + 1 = 10. Byte 8 starts the second group, 26 columns on, at
      // 36, and byte 9 follows at 39.
      screen.ReverseCells(row, kAddress + (b < 8 ? 2 : 2 + kGroup) + 1 + 3 * (b % 8), 2);
      // The characters begin after both groups and two blanks: 7 + 52 + 2 = 61, so byte 15 is at
      // column 76.
      screen.ReverseCells(row, kAddress + 2 * kGroup + 2 + b, 1);
    }
  }
}

void ViewSession::Complete() {
  std::vector<std::string> names = disk_.Completions(input_);
  if (names.empty()) {
    message_ = Worded(N_("no name starts so"));
    return;
  }
  // Completions returns names without their directory, so what was typed up to the last separator
  // is kept and put in front again.
  size_t cut = input_.find_last_of("/\\");
  std::string dir = cut == std::string::npos ? "" : input_.substr(0, cut + 1);
  // Shortened against each name in turn until it is the part that all share: README.TXT and
  // READ.ME leave "READ". With a single name it stays whole.
  std::string common = names[0];
  for (const std::string& name : names) {
    size_t i = 0;
    while (i < common.size() && i < name.size() && common[i] == name[i]) ++i;
    common.resize(i);
  }
  // The input is replaced only when that makes it longer, so Tab does not take away or respell
  // what was typed when the names share nothing more.
  if (common.size() + dir.size() > input_.size()) input_ = dir + common;
  if (names.size() > 1) {
    std::string list;
    for (const std::string& name : names) {
      std::string shown;
      AppendEscaped(name, shown, true);
      list += shown + "  ";
      if (list.size() > 400) break;
    }
    message_ = list;
  }
}

std::string ViewSession::TopLine() {
  const uint32_t last = disk_.LastSector();
  // Both numbers get the width the last sector needs, at least four digits, so the line does not
  // shift while walking: a last sector of 0x1FFFF gives 5. The limit of 8 also keeps the shift
  // below 32 bits.
  int digits = 4;
  while (digits < 8 && (last >> (4 * digits)) != 0) ++digits;
  std::string line = std::string(1, static_cast<char>('A' + disk_.Drive())) + ": " +
                     HexText(sector_, digits) + " / " + HexText(last, digits) + "  ";
  // The role and the path as the map's columns give them; the cluster in words.
  std::string what = role_.Owner.empty() ? role_.Role : role_.Role + " " + role_.Owner;
  // Cluster 0 stands for no cluster here, and the line then ends with the role and owner.
  if (role_.Cluster == 0) return line + what;
  return line + Worded(N_("{0}, cluster {1}"), {what, HexText(role_.Cluster, 1)});
}

void ViewSession::ComposeKeys(Screen& screen) {
  int row = 1;
  for (const char* line : kKeyLines) {
    // Stops above the bottom line: a terminal of 5 rows has room for rows 1 to 3, and the
    // remaining keys are left out.
    if (row >= rows_ - 1) break;
    screen.Text(row++, 1, Tr(line));
  }
}

void ViewSession::ComposeMap(Screen& screen) {
  const std::vector<MapRun>& runs = disk_.Runs();
  const size_t h = Height();
  for (size_t i = 0; i < h && mapTop_ + i < runs.size(); ++i) {
    int row = static_cast<int>(i) + 1;
    bool at = mapTop_ + i == mapAt_;
    screen.Text(row, 0, ExpandTabs(disk_.RunLine(runs[mapTop_ + i])), at);
    // The selected run is reversed across the whole row, not just under its text.
    if (at) screen.ReverseRow(row);
  }
}

// The size is stored before anything is measured because Height() is computed from rows_; keys
// pressed until the next frame page by this size. The position is settled next, then Load fills
// the lines and role that the drawing below uses.
void ViewSession::Compose(Screen& screen, int columns, int rows) {
  screen.Resize(columns, rows);
  columns_ = columns;
  rows_ = rows;
  promptColumn_ = -1;
  // Too small a terminal gets the notice alone: no sector is read, and promptColumn_ stays -1 so
  // the cursor is hidden. Keys still work, and the position is kept for when there is room.
  if (columns < kViewColumns || rows < kViewRows) {
    screen.Text(0, 0,
                Tr(N_("zonpel --view needs a terminal of 80 columns and 5 lines at least; make "
                      "this one larger, or q to quit")));
    return;
  }
  // A resize may leave the lines further down than a screen needs.
  size_t n = LinesPerSector(), h = Height();
  // Growing from 13 to 25 rows raises the height from 11 to 23, so a top of 21 in 32 lines goes
  // back to 9 and the screen is filled.
  if (top_ + h > n) top_ = n > h ? n - h : 0;
  Load();
  // The top line: the sector and what it is on the left, the mode on the right.
  const char* mode = ModeText(mode_);
  int modeWidth = static_cast<int>(std::char_traits<char>::length(mode));
  // The left part is limited so that it cannot run into the mode: with 80 columns and the 12
  // characters of "-1 Shift_JIS" it gets 66, and the mode stands at columns 67 to 78.
  screen.Text(0, 0, TopLine(), true, columns - modeWidth - 2);
  screen.Text(0, columns - modeWidth - 1, mode, true);
  screen.ReverseRow(0);
  if (overlay_ == Overlay::Keys) {
    ComposeKeys(screen);
  } else if (overlay_ == Overlay::Map) {
    ComposeMap(screen);
  } else {
    // After a failed read Count() is 0, so the middle stays blank and the reason appears on the
    // bottom line.
    for (size_t i = 0; i < h && top_ + i < lines_.Count(); ++i) {
      std::string_view line = lines_.Line(top_ + i);
      screen.ShiftJis(static_cast<int>(i) + 1, 0, reinterpret_cast<const uint8_t*>(line.data()),
                      line.size());
    }
    MarkMatch(screen);
  }
  // The bottom line: a prompt being typed, or the last message, or the keys.
  const int bottom = rows - 1;
  if (prompt_ != Prompt::None) {
    const char* ask = prompt_ == Prompt::Sector    ? N_("sector (hex): ")
                      : prompt_ == Prompt::Cluster ? N_("cluster (hex): ")
                      : prompt_ == Prompt::File    ? N_("file (path, Tab completes): ")
                                                   : N_("search for: ");
    int column = screen.Text(bottom, 0, Tr(ask), true);
    promptColumn_ = screen.Text(bottom, column, input_, true);
    // Input longer than the line keeps the cursor on the last column instead of beyond the screen.
    if (promptColumn_ >= columns) promptColumn_ = columns - 1;
  } else if (!message_.empty()) {
    screen.Text(bottom, 0, message_, true);
  } else if (!readOk_ && overlay_ == Overlay::None) {
    screen.Text(bottom, 0, readWhy_, true);
  } else if (overlay_ == Overlay::Map) {
    screen.Text(bottom, 0, Tr(N_("the map: Enter goes to the line's first sector, q back")), true);
  } else {
    screen.Text(bottom, 0, Tr(kKeysHint), true);
  }
  screen.ReverseRow(bottom);
}

// All that can be refused is checked before the terminal is switched over, so those messages
// appear on the ordinary screen. From Enter on, every way out passes through Leave.
int RunView(DosServices& dos, Terminal& terminal, const ViewRequest& request,
            ScreenEncoding encoding, AmbiguousWidth ambiguous) {
  OwnStream errors = dos.OwnErrors();
  auto say = [&](const std::string& line) { WriteOwnText(errors, "zonpel: " + line + "\n"); };
  if (!terminal.IsTerminal()) {
    say(
        Tr(N_("--view needs a terminal on standard input and standard output; for pipes "
              "and files the dump is the way (zonpel A:)")));
    return 2;
  }
  if (request.Drive >= kViewNoDrive) {
    dos.ExplainRefusal(request.Drive, Refusal::NoSuchDrive, 0);
    return 2;
  }
  ShiftJisCharset charset;
  ViewDisk disk(dos, request.Drive, charset);
  if (!disk.Open()) return 2;
  const std::string prefix = std::string(1, static_cast<char>('A' + request.Drive)) + ": ";
  uint32_t start = 0;
  // A path takes precedence over a first sector when both are given; with neither, the view starts
  // at sector 0.
  if (request.Path != nullptr) {
    std::string why;
    if (!disk.PathSector(request.Path, start, why)) {
      say(prefix + why);
      return 1;
    }
  } else if (request.HasFirst) {
    if (request.First > disk.LastSector()) {
      say(prefix + Worded(N_("no sector {0}: the last is {1}"),
                          {HexText(request.First, 4), HexText(disk.LastSector(), 4)}));
      return 2;
    }
    start = request.First;
  }
  ViewSession session(dos, disk, charset, request.Mode);
  session.Start(start);
  if (!terminal.Enter()) {
    say(Tr(N_("--view cannot set the terminal for its screen")));
    return 1;
  }
  // shown stands for what the terminal displays and next for the frame wanted; DrawChanges puts
  // only the difference between them into out.
  Screen shown(encoding, ambiguous), next(encoding, ambiguous);
  std::string out;
  out.reserve(64 * 1024);
  uint8_t keys[256];
  size_t have = 0;
  int status = 0;
  bool running = true;
  while (running) {
    int columns = 0, rows = 0;
    terminal.Size(columns, rows);
    session.Compose(next, columns, rows);
    out.clear();
    DrawChanges(shown, next, out);
    // Every frame ends with the cursor's place and look, so that one write is one frame.
    int prompt = session.PromptColumn();
    if (prompt >= 0) {
      // Terminal positions count from 1, so column 14 is sent as 15, and rows is already the
      // bottom line. The ending ?25h shows the cursor for a prompt; ?25l hides it otherwise.
      out += "\x1B[" + std::to_string(rows) + ";" + std::to_string(prompt + 1) + "H\x1B[?25h";
    } else {
      out += "\x1B[?25l";
    }
    if (!terminal.Write(out.data(), out.size())) {
      status = 1;
      break;
    }
    // Every key that has come is done before the next frame, so that a held key never
    // leaves the screen behind.
    bool redraw = false;
    // Waking up without a complete key or a resize goes back to waiting and draws nothing.
    while (running && !redraw) {
      size_t got = 0;
      TerminalEvent event =
          terminal.Wait(keys + have, sizeof keys - have, got, have == 0 ? -1 : kRestOfKeyMs);
      // With no bytes held over, the wait gets -1 for its time; once a key has begun it gets
      // kRestOfKeyMs, so that an ESC does not hang until the next key.
      if (event == TerminalEvent::Closed) {
        running = false;
        status = 1;
        break;
      }
      if (event == TerminalEvent::Resize) {
        // Drawn anew, whatever the size: a terminal that was resized may have moved or
        // dropped what it showed.
        shown.Resize(0, 0);
        redraw = true;
      }
      if (event == TerminalEvent::Keys) have += got;
      // Nothing more came at once: a lone ESC is the Escape key.
      const bool final = event == TerminalEvent::Timeout;
      size_t used = 0;
      while (used < have) {
        KeyPress key;
        size_t n = DecodeKey(keys + used, have - used, final, key);
        // 0 means the bytes so far are only the start of a key; they stay in the buffer for the
        // next round.
        if (n == 0) break;
        used += n;
        redraw = true;
        if (!session.Press(key)) {
          running = false;
          break;
        }
      }
      // The unfinished rest moves to the front, where the next Wait adds to it.
      std::copy(keys + used, keys + have, keys);
      have -= used;
      // A full buffer would leave Wait no room to read into, so its bytes are dropped.
      if (have == sizeof keys) have = 0;  // no key is this long
    }
  }
  // The terminal is put back first, so that the message below lands on the ordinary screen.
  terminal.Leave();
  if (status == 1) say(Tr(N_("--view: the terminal's input ended or its output failed")));
  return status;
}

}  // namespace zonpel
