// The comment typed in Stand-by as both logging screens take it, with the
// keys read here and what is shown given by the screen: up to 11 printable
// characters, Backspace taking the last one back (a beep when there is
// none), Enter ending it; extended keys are passed over. It ends by itself
// at its 11th character, and that moment is kept (run.commentFullMs) so that
// the Enter its dialog asked for is not taken as a command. The screen
// shows screen.typed(place, key) for a character typed at place 1..11 and
// screen.erased(place) for the one taken back from there. The comment is
// written to the data file, stamped with the time it ended.
#pragma once
#include "core/logging_run.h"
#include "datafile/data_file.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "screen/gen.h"

// False when the disk refused the comment record.
template <class Screen>
bool enterComment(Screen& screen) {
  char text[13] = "C           ";  // the typed characters at places 1..11
  int place = 0;                   // of the last character typed
  for (;;) {
    bool extended = false;
    const int k = readKey(&extended);
    if (extended) continue;
    if (k == pc::key::Enter) break;
    if (k == pc::key::Backspace) {
      if (place >= 1) {
        screen.erased(place);
        text[place--] = ' ';
      } else {
        pc::putch(7);
      }
      continue;
    }
    if (k >= 32 && k <= 126) {
      text[++place] = static_cast<char>(k);
      screen.typed(place, k);
      if (place == 11) {
        run.commentFullMs = pc::clock();
        break;
      }
    }
  }
  pc::time now{};
  pc::gettime(&now);
  return writeCommentRecord(text + 1, now);
}
