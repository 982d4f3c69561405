#include "acquisition/curves.h"

#include "app/build.h"
#include "app/state.h"

namespace {
void set(int i, bool on) {
  static const int16_t* const kSwitch[6] = {&cfg.chte,   &cfg.chbl,   &cfg.chthree,
                                            &cfg.chfour, &cfg.chfive, &cfg.chsix};
  if (on && *kSwitch[i] == 1) run.curve[i] = 1;
}

void manualMode(int co, int di) {
  switch (mk2) {
    case 0:
      set(0, co == 0 && di != 1);
      set(1, co == 0 && di != 0);
      set(2, di != 1);
      set(3, di != 0);
      if (di == 2) run.numofread = 2;
      break;
    case 1:
      set(0, di != 1);
      set(1, di != 0);
      set(2, di != 1);
      set(3, di != 0);
      if (di == 2) run.numofread = 2;
      break;
    case 2:
      set(0, co != 1);
      set(1, co != 1);
      set(2, co != 2);
      set(3, co != 2);
      if (co == 0) run.numofread = 2;
      break;
    case 3:
      set(0, co != 1 && di != 1);
      set(1, co != 1 && di != 0);
      set(2, co != 2 && di != 1);
      set(3, co != 2 && di != 0);
      if (co == 0 && di == 2)
        run.numofread = 4;
      else if (co == 0 || di == 2)
        run.numofread = 2;
      break;
    case 4:
      for (int i = 0; i < 6; ++i) set(i, true);
      run.numofread = static_cast<int16_t>(di + 1);
      break;
    case 5:
      set(0, true);
      set(2, true);
      break;
    case 6:
      set(0, true);
      if (cfg.chbl == 1) run.curve[2] = 1;  // the in-phase curve follows the second switch
      break;
    default:
      break;
  }
}

void timedMode(int co, int di) {
  switch (mk2) {
    case 0:
      set(0, co == 0 && di == 0);
      set(1, co == 0 && di == 1);
      set(2, di == 0);
      set(3, di == 1);
      break;
    case 1:
      set(0, di == 0);
      set(1, di == 1);
      set(2, di == 0);
      set(3, di == 1);
      break;
    case 2:
      set(0, co == 2);
      set(1, co == 2);
      set(2, co == 1);
      set(3, co == 1);
      break;
    case 3:
      set(0, co == 2 && di == 0);
      set(1, co == 2 && di == 1);
      set(2, co == 1 && di == 0);
      set(3, co == 1 && di == 1);
      break;
    case 4:
      for (int i = 0; i < 6; ++i) set(i, di == i);
      break;
    case 5:
    case 6:
      set(0, true);
      set(2, true);
      break;
    default:
      break;
  }
}
}  // namespace

void setupCurves() {
  run.numofread = 1;
  for (auto& c : run.curve) c = 0;
  if (survey.instrumentModeSav == 2)
    manualMode(survey.component, survey.dipole);
  else
    timedMode(survey.component, survey.dipole);
}
