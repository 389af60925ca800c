// zonpel's own sentences worded as text for a screen or a listing (UTF-8), with their
// values in place: the lines of --list and --copy, the messages of --view.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "text/translate.h"

namespace zonpel {

// Walks the sentence in the user's language (Tr): text(run, size) for each run of its own
// text, value(n) for each placeholder {n} (n from 0 to 9), in order. Every sentence that
// zonpel says is read by this one walk (ErrorLine::Say, Worded).
template <class Text, class Value>
void WalkSentence(const char* sentence, Text&& text, Value&& value);

// A sentence of zonpel's own, marked N_ where it is written, in the user's language (Tr),
// each placeholder {N} (N from 0 to 9) replaced by args[N] as it is (UTF-8, escaped already).
std::string Worded(const char* sentence, std::initializer_list<std::string> args = {});

template <class Text, class Value>
void WalkSentence(const char* sentence, Text&& text, Value&& value) {
  const char* run = Tr(sentence);
  const char* p = run;
  for (; *p != '\0'; ++p) {
    if (p[0] != '{' || p[1] < '0' || p[1] > '9' || p[2] != '}') continue;
    text(run, static_cast<size_t>(p - run));
    value(static_cast<size_t>(p[1] - '0'));
    p += 2;
    run = p + 1;
  }
  text(run, static_cast<size_t>(p - run));
}

}  // namespace zonpel
