// Fixed texts that more than one part of zonpel prints (Shift_JIS).
#pragma once

namespace zonpel {

// The banner that the usage and the status summary print first.
// \nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\n\n
inline constexpr char kBanner[] =
    "\n\x82\x63\x82\x89\x82\x93\x82\x8B \x82\x63\x82\x95\x82\x8D\x82\x90  \x82\xBC\x82\xF1\x82"
    "\xD8\x82\xE9  \x82\x75\x82\x85\x82\x92 \x82\x50.\x82\x51\t\x82\x61\x82\x99 \x82\x6A\x82\x85"
    "\x82\x8C\x82\x96\x82\x81\x82\x92\x82\x8F (Quendrel)\n\n";

}  // namespace zonpel
