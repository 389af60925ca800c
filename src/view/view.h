// zonpel --view: a read-only walk through a drive at the terminal, a sector at a time, its
// dump lines under a top line that says what the sector is and whose.
//
//   zonpel --view DRIVE [PATH] [-Bhex] [-0|-1|-2|-C]
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "console/terminal.h"
#include "view/keys.h"
#include "view/screen.h"
#include "view/sector_lines.h"
#include "view/view_disk.h"

namespace zonpel {

inline constexpr uint8_t kViewNoDrive = 26;

// What the words after --view asked for.
struct ViewRequest {
  uint8_t Drive = kViewNoDrive;  // 0 for A
  const char* Path = nullptr;
  bool HasFirst = false;
  uint32_t First = 0;
  char Mode = '1';  // '1', '2', '0' or 'C'
};

// The smallest terminal the view draws in: a dump line's width, and the top line, three
// lines and the bottom line.
inline constexpr int kViewColumns = 80;
inline constexpr int kViewRows = 5;

// The view's state and what a key does to it; Compose draws it into a screen.
class ViewSession {
 public:
  ViewSession(DosServices& dos, ViewDisk& disk, Charset& charset, char mode);

  // Starts at sector.
  void Start(uint32_t sector);
  // Does what key does. False when the key ends the view.
  bool Press(const KeyPress& key);
  // Draws the view into screen, made columns by rows.
  void Compose(Screen& screen, int columns, int rows);

  // Where a prompt is typed: the cursor's column on the bottom line, -1 for no prompt.
  int PromptColumn() const { return promptColumn_; }
  uint32_t Sector() const { return sector_; }
  // The lines of the current sector that the screen shows, from the first one.
  size_t Top() const { return top_; }

 private:
  enum class Prompt : uint8_t { None, Sector, Cluster, File, Search };
  enum class Overlay : uint8_t { None, Keys, Map };

  bool Chars() const { return mode_ == 'C'; }
  CharCode Code() const;
  size_t LinesPerSector() const;
  size_t Height() const { return rows_ > 2 ? static_cast<size_t>(rows_ - 2) : 1; }
  void Load();
  void GoTo(uint32_t sector, size_t top = 0);
  void LineDown();
  void LineUp();
  void PageDown();
  void PageUp();
  void StartPrompt(Prompt prompt);
  bool PressInPrompt(const KeyPress& key);
  void PressInMap(const KeyPress& key);
  void Submit();
  void Search(const std::string& text);
  void FindNext(bool forward);
  void ShowMatch();
  void MarkMatch(Screen& screen);
  void Complete();
  void NextMode();
  std::string TopLine();
  void ComposeMap(Screen& screen);
  void ComposeKeys(Screen& screen);

  ViewDisk& disk_;
  Charset& charset_;
  SectorLines lines_;
  char mode_;
  int columns_ = kViewColumns, rows_ = 25;
  uint32_t sector_ = 0;
  size_t top_ = 0;
  // The sector whose bytes data_ holds (and lines_ shows in mode linesMode_).
  bool loaded_ = false;
  uint32_t loadedSector_ = 0;
  char linesMode_ = 0;
  bool readOk_ = false;
  std::string readWhy_;
  SectorBuffer data_ = {};
  bool roleKnown_ = false;
  SectorRole role_;
  Prompt prompt_ = Prompt::None;
  std::string input_;
  std::string message_;
  int promptColumn_ = -1;
  Overlay overlay_ = Overlay::None;
  size_t mapAt_ = 0, mapTop_ = 0;
  std::string pattern_;  // the bytes searched for
  std::string patternText_;
  bool hasMatch_ = false;
  uint32_t matchSector_ = 0, matchOffset_ = 0;
};

// Runs the view over the terminal: refused (status 2) when standard input or output is no
// terminal or the drive is refused, status 1 for a PATH that is not there or a terminal
// that fails; 0 when the user quits.
int RunView(DosServices& dos, Terminal& terminal, const ViewRequest& request,
            ScreenEncoding encoding, AmbiguousWidth ambiguous);

}  // namespace zonpel
